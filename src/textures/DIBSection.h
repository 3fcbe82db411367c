#pragma once

#include "base/Error.h"
#include "base/Paths.h"
#include "platform/gdi/BitBlt.h"
#include "platform/gdi/DibSection.h"
#include "platform/gdi/Image32.h"
#include "platform/gdi/PictureSurface.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace hf {

// Raised when a bitmap file cannot be created: the number, and as its source the program's
// executable name followed by ".cDIBSection256"; the message is the system's text for the
// reason.
class DibFileError : public Error {
public:
    static constexpr int kNumber = 17;
    explicit DibFileError(const std::string &systemText);
    int number() const { return kNumber; }
    const std::string &source() const { return source_; }

private:
    std::string source_;
};

// Writes a bitmap file's bytes as SavePicture does: DibFileError when the file cannot be
// created, false when the write fails.
bool WriteDibFile(const fs::path &path, std::span<const std::uint8_t> bytes);

// A 24-bit picture whose pixels can be blitted to and from other device contexts and read and
// written in place as bytes: the image type of the bitmap writer, the palette's quantiser and
// the colour reduction.
//
// Pixel memory (DIBSectionBitsPtr): Height() rows of BytesPerScanLine() bytes, the bottom row
// of the picture first; each pixel blue, green, red; each row's tail padded to 4 bytes. Byte x
// of row y is at DIBSectionBitsPtr() + y * BytesPerScanLine() + x.
//
// Empty (no DIB, hDib() null, hDC() an empty context) until Create succeeds, and again after
// ClearUp. Width and Height read the info header, which keeps the size last asked of Create
// even when that failed or the object was cleared; the pixel memory is there only while
// hDib() is not null.
class cDIBSection {
public:
    cDIBSection() = default;
    cDIBSection(const cDIBSection &) = delete;
    cDIBSection &operator=(const cDIBSection &) = delete;
    cDIBSection(cDIBSection &&) noexcept = default;
    cDIBSection &operator=(cDIBSection &&) noexcept = default;

    // A DIB of the picture's size holding a copy of it; the picture is only read. When no DIB
    // can be made (an empty picture) the object stays empty.
    void CreateFromPicture(const Image32 &picThis);
    void CreateFromPicture(const PictureSurface &picThis) { CreateFromPicture(picThis.image()); }
    // Releases what the object holds, then makes a new DIB of that size, all pixels black.
    // False (and empty) for a width or height below 1 or a picture too large to hold.
    bool Create(std::int32_t lWidth, std::int32_t lheight);

    // (width x 3 + 3) with the two low bits cleared; "Overflow" when past 32 bits.
    std::int32_t BytesPerScanLine() const;
    std::int32_t Width() const { return header_.width; }
    std::int32_t Height() const { return header_.height; }
    // The memory device context holding the DIB (an empty context while the object is empty).
    DeviceContext hDC() const { return DeviceContext(dib_.get()); }
    DibSection *hDib() const { return dib_.get(); }
    std::uint8_t *DIBSectionBitsPtr() const { return dib_ ? dib_->bits() : nullptr; }

    // One blit from lHDC at (lSrcLeft, lSrcTop) into this DIB at (0, 0). A width or height
    // below 0 stands for this DIB's own.
    void LoadPictureBlt(const DeviceContext &lHDC, std::int32_t lSrcLeft = 0,
                        std::int32_t lSrcTop = 0, std::int32_t lSrcWidth = -1,
                        std::int32_t lSrcHeight = -1, std::uint32_t eRop = SRCCOPY);
    // One blit from this DIB at (lSrcLeft, lSrcTop) into lHDC at (lDestLeft, lDestTop). A
    // width or height below 0 stands for this DIB's own.
    void PaintPicture(const DeviceContext &lHDC, std::int32_t lDestLeft = 0,
                      std::int32_t lDestTop = 0, std::int32_t lDestWidth = -1,
                      std::int32_t lDestHeight = -1, std::int32_t lSrcLeft = 0,
                      std::int32_t lSrcTop = 0, std::uint32_t eRop = SRCCOPY);

    void ClearUp() { dib_.reset(); }

    // Writes the DIB as a 24-bit bitmap file (through a temporary that replaces the target
    // once complete). False, writing nothing, while the object is empty. A file that cannot be
    // created throws error 17 (DibFileError); one whose write fails gives false. Either way an
    // earlier file of that name stays as it was.
    bool SavePicture(const fs::path &sFileName) const;

private:
    bool CreateDIB(std::int32_t width, std::int32_t height);

    std::unique_ptr<DibSection> dib_;
    BitmapInfoHeader header_;
};

} // namespace hf
