/*
 * Builds, blits and saves 24-bit pictures held in a DibSection. Creation fills the info header
 * first and then asks for the pixel memory, so the size stays readable even when no memory stands
 * behind it. Blits in both directions run between device contexts, one of them made over that
 * memory. Saving encodes the whole bitmap to bytes and probes the target before writing, which is
 * what separates a thrown creation error from a plain false for a failed write.
 */
#include "textures/DIBSection.h"

#include "base/Error.h"
#include "textures/BitmapWriter.h"

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace hf {

namespace {

// Rounds a row up to whole 4-byte units: width 5 gives 15 + 3 = 18, cleared to 16. The 64-bit type
// keeps the product exact for every 32-bit width.
std::int64_t scanLine(std::int64_t width)
{
    return (width * 3 + 3) & ~std::int64_t{3};
}

// The running program's file name without folder and extension.
std::string executableName()
{
    // With the error code passed in, an unreadable link gives an empty name instead of an
    // exception.
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : TextFromPath(self.stem());
}

// Why a file could not be created at path, or nothing when it can be: its folder must be there
// and writable, and the file, when there, a writable plain file.
std::optional<std::error_code> createFailure(const fs::path &path)
{
    // A bare file name has no parent path, and stat on an empty string would fail, so the current
    // folder stands in.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const auto lastError = [] { return std::error_code(errno, std::system_category()); };
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return lastError();
    if (!S_ISDIR(info.st_mode))
        return std::error_code(ENOTDIR, std::system_category());
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return lastError();
    // A failing stat counts as "no such file yet" and is no reason to refuse.
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return std::error_code(EISDIR, std::system_category());
        // The mode bits are tested as well because access() grants root a write to a file of mode
        // 0444.
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0
            || ::access(path.c_str(), W_OK) != 0)
            return std::error_code(EACCES, std::system_category());
    }
    return std::nullopt;
}

} // namespace

DibFileError::DibFileError(const std::string &systemText)
    : Error(systemText)
    , source_(executableName() + ".cDIBSection256")
{}

bool WriteDibFile(const fs::path &path, std::span<const std::uint8_t> bytes)
{
    // Thrown outside the try block: DibFileError is itself an Error, so the handler below would
    // turn it into false.
    if (const std::optional<std::error_code> reason = createFailure(path))
        throw DibFileError(reason->message());
    try {
        WriteFileAtomically(path, bytes);
    } catch (const Error &) {
        return false;
    }
    return true;
}

bool cDIBSection::CreateDIB(std::int32_t width, std::int32_t height)
{
    header_ = BitmapInfoHeader{};
    header_.width = width;
    header_.height = height;
    header_.bitCount = 24;
    // Computed in 64 bits; a size the 32-bit field cannot hold is stored as 0, as for 30000 x
    // 30000 (2,700,000,000 bytes).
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
    // The widest row that passes is 715827881 pixels (2147483644 bytes); one pixel more gives
    // 2147483648 and throws.
    const std::int64_t length = scanLine(header_.width);
    if (length > INT32_MAX)
        throw Error("Overflow");
    return static_cast<std::int32_t>(length);
}

void cDIBSection::LoadPictureBlt(const DeviceContext &lHDC, std::int32_t lSrcLeft,
                                 std::int32_t lSrcTop, std::int32_t lSrcWidth,
                                 std::int32_t lSrcHeight, std::uint32_t eRop)
{
    // Only negative values are replaced; 0 goes to the blit as it is.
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
    return WriteDibFile(sFileName, EncodeBitmapFile(*dib_));
}

} // namespace hf
