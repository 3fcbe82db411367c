#include "textures/DIBSection.h"

#include "base/Error.h"
#include "textures/BitmapWriter.h"

namespace hf {

namespace {

std::int64_t scanLine(std::int64_t width)
{
    return (width * 3 + 3) & ~std::int64_t{3};
}

} // namespace

bool cDIBSection::CreateDIB(std::int32_t width, std::int32_t height)
{
    header_ = BitmapInfoHeader{};
    header_.width = width;
    header_.height = height;
    header_.bitCount = 24;
    const std::int64_t imageSize = scanLine(width) * height;
    header_.sizeImage =
        imageSize >= INT32_MIN && imageSize <= INT32_MAX ? static_cast<std::int32_t>(imageSize) : 0;
    dib_ = DibSection::Create(header_);
    return dib_ != nullptr;
}

bool cDIBSection::Create(std::int32_t lWidth, std::int32_t lheight)
{
    ClearUp();
    return CreateDIB(lWidth, lheight);
}

void cDIBSection::CreateFromPicture(const Image32 &picThis)
{
    if (!Create(picThis.width, picThis.height))
        return;
    LoadPictureBlt(DeviceContext(&picThis));
}

std::int32_t cDIBSection::BytesPerScanLine() const
{
    const std::int64_t length = scanLine(header_.width);
    if (length > INT32_MAX)
        throw Error("Overflow");
    return static_cast<std::int32_t>(length);
}

void cDIBSection::LoadPictureBlt(const DeviceContext &lHDC, std::int32_t lSrcLeft,
                                 std::int32_t lSrcTop, std::int32_t lSrcWidth,
                                 std::int32_t lSrcHeight, std::uint32_t eRop)
{
    if (lSrcWidth < 0)
        lSrcWidth = Width();
    if (lSrcHeight < 0)
        lSrcHeight = Height();
    BitBlt(hDC(), 0, 0, lSrcWidth, lSrcHeight, lHDC, lSrcLeft, lSrcTop, eRop);
}

void cDIBSection::PaintPicture(const DeviceContext &lHDC, std::int32_t lDestLeft,
                               std::int32_t lDestTop, std::int32_t lDestWidth,
                               std::int32_t lDestHeight, std::int32_t lSrcLeft,
                               std::int32_t lSrcTop, std::uint32_t eRop)
{
    if (lDestWidth < 0)
        lDestWidth = Width();
    if (lDestHeight < 0)
        lDestHeight = Height();
    BitBlt(lHDC, lDestLeft, lDestTop, lDestWidth, lDestHeight, hDC(), lSrcLeft, lSrcTop, eRop);
}

bool cDIBSection::SavePicture(const fs::path &sFileName) const
{
    if (!dib_)
        return false;
    SaveBitmapFile(sFileName, *dib_);
    return true;
}

} // namespace hf
