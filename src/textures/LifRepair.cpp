/*
 * Rebuilds a texture's LiF file as a 48-byte header, one palette index per pixel, a 1024-byte
 * palette and two 256-byte team tables. fixVexelLif copies the sections when the file's length
 * already fits that layout and it is not true colour; otherwise it has the viewer draw the file,
 * reduces the drawing's colours and builds indices and palette from the result. The header is
 * written first with its old values, and flags and offsets are patched once the sections are
 * placed. The drawing passes through the viewer state in ship, and the file drawn is named by
 * thumbSelection.caption, so the caption must be set before a repair.
 */
#include "textures/LifRepair.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/Error.h"
#include "base/Services.h"
#include "ship/Ship.h"
#include "textures/DIBSection.h"
#include "textures/DIBSectionSave.h"
#include "textures/LifDrawing.h"
#include "textures/LifFile.h"
#include "textures/TextureList.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>

namespace hf {

namespace {

// Given to a file whose flags are 0. The Alpha bit stays out, as it would make ReadLif expect four
// bytes per pixel.
constexpr std::int32_t kRepairedFlags = kLifPalette | kLifTeam0 | kLifTeam1; // 50

void log1(Services &services, const std::string &text)
{
    services.log.WriteLog(text, 1);
}

void log2(Services &services, const std::string &text)
{
    services.log.WriteLog(text, 2);
}

// count bytes of the source from offset, zeros for whatever lies outside it: the header's
// offsets are the file's word, and a section it places past the end reads as zeros, as the
// reader takes it.
void appendPadded(BinaryWriter &out, std::span<const std::uint8_t> source, std::int64_t offset,
                  std::int64_t count)
{
    // The output grows by exactly count bytes whatever the source holds, which keeps the later
    // section offsets right. With 1500 source bytes, offset 1400 and count 256, 100 bytes are
    // copied and 156 stay zero.
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(count), 0);
    const std::int64_t size = static_cast<std::int64_t>(source.size());
    if (offset >= 0 && offset < size)
        std::memcpy(chunk.data(), source.data() + offset,
                    static_cast<std::size_t>(std::min(count, size - offset)));
    out.raw(chunk);
}

// The caller must make sure that offset + 4 lies within bytes; the repair patches only inside the
// 48-byte header it has written.
void patch32(std::vector<std::uint8_t> &bytes, std::size_t offset, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(u >> (8 * i));
}

// Only the stored fields are filled, in file order. The layers array keeps its defaults, so
// alpha() says nothing about this header; ReadsAsTrueColour decides from flags and length instead.
LifHeader readHeader(BinaryReader &in)
{
    LifHeader h;
    h.identifier = in.fixedString(8);
    h.version = in.i32();
    h.flags = in.i32();
    h.width = in.i32();
    h.height = in.i32();
    h.palCRC = in.i32();
    h.imgCRC = in.i32();
    h.dataOffset = in.i32();
    h.paletteOffset = in.i32();
    h.team0Offset = in.i32();
    h.team1Offset = in.i32();
    return h;
}

void writeHeader(BinaryWriter &out, const LifHeader &h, const std::vector<std::uint8_t> &raw)
{
    // The identifier's eight bytes exactly as they stand in the source.
    out.raw(std::span<const std::uint8_t>(raw.data(), 8));
    // The order must mirror readHeader. Eight identifier bytes and ten 4-byte values make 48, so
    // the first section starts at offset 48.
    for (std::int32_t v : {h.version, h.flags, h.width, h.height, h.palCRC, h.imgCRC, h.dataOffset,
                           h.paletteOffset, h.team0Offset, h.team1Offset})
        out.i32(v);
}

std::string colourText(const LifColour &c)
{
    return std::to_string(c.red) + "/" + std::to_string(c.green) + "/" + std::to_string(c.blue)
           + "/" + std::to_string(c.alpha);
}

// The viewer shows a file without a window: what its showing does to its state.
bool showOnState(Ship &ship, Services &services, const fs::path &folder)
{
    // The caller sets panel 1 to the file and panel 4 to the layer code beforehand, since the load
    // and the drawing take them from there.
    TexscopeState &state = ship.lifControls.texscope;
    const bool loaded = LoadFile(ship, services, folder, state.panel(1), true);
    DrawLayer(ship, services, folder);
    state.mnuView = true;
    return loaded;
}

// The drawing's 24-bit pixels as a picture, rows from the top.
Image32 pictureOf(const cDIBSection &dib)
{
    Image32 picture(dib.Width(), dib.Height());
    const std::uint8_t *bits = dib.DIBSectionBitsPtr();
    // Scan lines of a DIB are padded to a multiple of four bytes, so the stride can exceed 3 *
    // width: 5 pixels take 15 bytes but a line of 16.
    const std::int32_t stride = dib.BytesPerScanLine();
    for (int y = 0; y < picture.height; ++y) {
        // The bitmap's rows run from the bottom up: in a picture of height 4, y = 0 is read from
        // stored row 3.
        const std::uint8_t *row = bits + static_cast<std::size_t>(picture.height - 1 - y) * stride;
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t *p = row + 3 * x;
            // The bytes lie as blue, green, red, while RGB takes red first.
            picture.at(x, y) = PixelFromRGB(RGB(p[2], p[1], p[0]));
        }
    }
    return picture;
}

} // namespace

// This must give the same answer as ReadLif's alpha layer, or the repair would treat the image
// differently from the viewer that draws it.
bool ReadsAsTrueColour(const LifHeader &header, std::int64_t length)
{
    const std::int64_t n = std::int64_t{header.width} * header.height;
    // A length that fits four bytes per pixel outweighs the flag. A 64 x 64 image of 16432 bytes
    // is true colour when its palette offset is 0, and is not when that offset is set, even with
    // the Alpha bit on.
    if (length == n * 4 + kLifHeaderSize)
        return header.paletteOffset == 0;
    return (header.flags & kLifAlpha) != 0;
}

LifRepairResult fixVexelLif(Ship &ship, Services &services, const fs::path &folder,
                            const std::string &name, const LifRepairViewer &viewer)
{
    LifRepairResult result;
    TexscopeState &state = ship.lifControls.texscope;
    // Both live outside the guarded block so that the cleanup after it can see how far a repair
    // got that threw or returned early.
    bool replaced = false;
    bool drawnByIdleViewer = false;
    services.progress.SetBusy(true);
    Guarded(services, "modLifFunctions", "fixVexelLif", name, [&] {
        const auto found = ResolveExisting(folder, Cp1252ToUtf8(name) + ".LiF");
        if (!found || !fs::is_regular_file(*found))
            throw Error("File not found: " + name + ".LiF");
        const fs::path source = *found;
        const std::string base = TextFromPath(PathFromGameText(name).filename());
        const fs::path oldPath = source.parent_path() / PathFromText(base + ".old");

        const std::vector<std::uint8_t> bytes = ReadFileBytes(source);
        log1(services, "Writing LiF " + name + ".new");
        // This comes before the header is read and copied, as both need the full 48 bytes.
        if (bytes.size() < static_cast<std::size_t>(kLifHeaderSize))
            throw Error(name + ".LiF holds " + std::to_string(bytes.size())
                        + " bytes, too few for a LiF header");
        BinaryReader in(bytes);
        LifHeader h = readHeader(in);
        BinaryWriter out;
        // The old values hold the place of the header for now; the flags and the four offsets are
        // patched in the finished bytes.
        writeHeader(out, h, bytes);

        const std::int64_t length = static_cast<std::int64_t>(bytes.size());
        const std::int64_t n = std::int64_t{h.width} * h.height;
        // A negative side or a product past 32 bits names no image this file can hold.
        if (h.width < 0 || h.height < 0 || n > INT32_MAX)
            throw Error("Invalid LiF size " + std::to_string(h.width) + " x "
                        + std::to_string(h.height) + " in " + name + ".LiF");
        const bool trueColour = ReadsAsTrueColour(h, length);
        bool rebuilt = false;
        std::int32_t imageOffset = 0, paletteOffset = 0, team0Offset = 0, team1Offset = 0;
        // Sections are located by the output's size just before each is appended, so a position
        // must be taken before its section is written.
        const auto position = [&] { return static_cast<std::int32_t>(out.size()); };

        // The sections take 1584 bytes beside the pixels, so a 64 x 64 file matches at 5680 bytes.
        // They are copied in a fixed order wherever the source had them, giving the offsets 48,
        // 4144, 5168 and 5424.
        if (length == n + kLifHeaderSize + kLifPaletteBytes + 2 * kLifTeamBytes && !trueColour) {
            log2(services, "-- Korrin non-used Lif");
            imageOffset = position();
            appendPadded(out, bytes, h.dataOffset, n);
            paletteOffset = position();
            appendPadded(out, bytes, h.paletteOffset, kLifPaletteBytes);
            team0Offset = position();
            // An offset of 0 or less means the file has no such table, and zeros take its place.
            if (h.team0Offset > 0) {
                appendPadded(out, bytes, h.team0Offset, kLifTeamBytes);
            } else {
                log1(services, "-- Fixing Team0");
                out.zeros(kLifTeamBytes);
            }
            team1Offset = position();
            if (h.team1Offset > 0) {
                appendPadded(out, bytes, h.team1Offset, kLifTeamBytes);
            } else {
                log1(services, "-- Fixing Team1");
                out.zeros(kLifTeamBytes);
            }
        } else {
            log2(services, "-- Vexel lif?");
            // The pixels here may be one, three or four bytes wide. Letting the viewer draw them
            // leaves that choice to ReadLif, and this branch works from finished colours.
            rebuilt = true;
            if (trueColour)
                log2(services, "-- This is an Alpha lif");
            imageOffset = position();

            // The viewer draws the file's base layer.
            const bool idle = state.panel(1).empty();
            // The idle state has to be read before panel 1 is overwritten below, because an empty
            // panel 1 is its only mark.
            if (!idle && viewer.restart)
                viewer.restart();
            state.panel(1) = Cp1252ToUtf8(ship.thumbSelection.caption) + ".LiF";
            state.panel(4) = "1";
            result.viewerWasIdle = drawnByIdleViewer = idle;
            const bool loaded = viewer.show ? viewer.show() : showOnState(ship, services, folder);
            // This return leaves only the guarded block; replaced is still false, so the cleanup
            // at the end runs and the texture's file stays untouched.
            if (!loaded)
                return; // nothing was drawn of this file: nothing to rebuild from
            // The loops below walk the header's width and height over the drawing, so the two
            // sizes have to agree.
            if (state.image1.width != h.width || state.image1.height != h.height)
                throw Error("The viewer drew " + std::to_string(state.image1.width) + " x "
                            + std::to_string(state.image1.height) + " pixels, not the "
                            + std::to_string(h.width) + " x " + std::to_string(h.height) + " of "
                            + name + ".LiF");

            // The drawing reduced to 236 colours in memory, as an 8-bit bitmap would hold it.
            cDIBSection dib;
            dib.CreateFromPicture(state.image1);
            std::optional<cPalette> palette;
            cDIBSectionSave saver(services.prompts);
            if (!saver.Reduce(dib, palette, kDepth8Bit, kReduceAutomatic) || !dib.hDib())
                return;
            // The reduced picture goes back into the drawing surface because the pixel loop reads
            // its colours from there.
            state.picLif1.image() = pictureOf(dib);
            if (viewer.refresh)
                viewer.refresh();

            std::vector<LifColour> entries;
            entries.reserve(257);
            // Alpha is not part of the key: pixels of one colour share an entry, which keeps the
            // alpha of the first such pixel.
            std::unordered_map<std::uint32_t, std::size_t> byColour;
            const auto alphaOf = [&](std::int64_t pixel) -> std::uint8_t {
                if (!trueColour)
                    return 255;
                // The fourth byte of a pixel is its alpha: with the image at 48, pixel 2 has it at
                // 48 + 8 + 3 = 59. A position outside the file gives 0.
                const std::int64_t at = std::int64_t{h.dataOffset} + 4 * pixel + 3;
                return at >= 0 && at < length ? bytes[static_cast<std::size_t>(at)] : 0;
            };
            std::int64_t pixel = 0;
            for (int y = 0; y < h.height; ++y) {
                for (int x = 0; x < h.width; ++x, ++pixel) {
                    // Red sits in the lowest byte of the surface's colour, then green, then blue.
                    const std::uint32_t colour = state.picLif1.Pixel(x, y);
                    const LifColour c{static_cast<std::uint8_t>(colour & 0xFF),
                                      static_cast<std::uint8_t>((colour >> 8) & 0xFF),
                                      static_cast<std::uint8_t>((colour >> 16) & 0xFF),
                                      alphaOf(pixel)};
                    std::size_t index = 0;
                    const auto known = byColour.find(colour & 0xFFFFFF);
                    if (known != byColour.end()) {
                        index = known->second;
                    } else {
                        // Entries are numbered in order of first appearance from the top left, so
                        // the first pixel's colour becomes entry 0.
                        index = entries.size();
                        if (index > 256)
                            throw Error("Subscript out of range: more than 257 colours in " + name
                                        + ".LiF");
                        entries.push_back(c);
                        byColour.emplace(colour & 0xFFFFFF, index);
                        log2(services, std::string(index == 0 ? "-- " : "++ ") + "Adding entry "
                                           + std::to_string(index) + ": " + colourText(c));
                    }
                    // An index must fit one byte. Index 256, the last one let through above, is
                    // written as 255 and so shows the colour of entry 255.
                    out.u8(static_cast<std::uint8_t>(std::min<std::size_t>(index, 255)));
                }
            }
            log1(services, "-- Writing pallete");
            paletteOffset = position();
            // All 256 entries are written, unused ones as zeros, because the reader takes a
            // palette of 1024 bytes.
            for (std::size_t i = 0; i < 256; ++i) {
                const LifColour c = i < entries.size() ? entries[i] : LifColour{};
                for (std::uint8_t b : {c.red, c.green, c.blue, c.alpha})
                    out.u8(b);
            }
            log1(services, "-- Writing Team0");
            team0Offset = position();
            out.zeros(kLifTeamBytes);
            log1(services, "-- Writing Team1");
            team1Offset = position();
            out.zeros(kLifTeamBytes);
        }

        // The sections are complete here, and what follows only overwrites header bytes in place,
        // so the recorded positions stay valid.
        std::vector<std::uint8_t> target = out.take();
        log1(services, "-- Writing flags");
        // The rebuilt image is palette indices: an Alpha flag kept from a true-colour source
        // would have the reader take the new file's image as 4-byte pixels.
        if (rebuilt && (h.flags & kLifAlpha) != 0) {
            h.flags &= ~kLifAlpha;
            patch32(target, 12, h.flags);
        }
        // This test has to follow the clearing of the Alpha bit: flags of 8 drop to 0 there and
        // become 50 here, while flags of 10 drop to 2 and stay.
        if (h.flags == 0) {
            h.flags = kRepairedFlags;
            patch32(target, 12, h.flags);
        }
        log1(services, "-- Writing offsets");
        log2(services, "-- Data: " + std::to_string(imageOffset)
                           + " Palette: " + std::to_string(paletteOffset)
                           + " Team0: " + std::to_string(team0Offset)
                           + " Team1: " + std::to_string(team1Offset));
        // The four positions are the ones ReadLif reads the offsets from.
        patch32(target, 32, imageOffset);
        patch32(target, 36, paletteOffset);
        patch32(target, 40, team0Offset);
        patch32(target, 44, team1Offset);
        log1(services, "Renaming " + name + " as " + name + ".old");
        // The old file is kept beside it first; then the repaired one replaces the texture's
        // file in one step (a link stays a link, the file keeps its owner and mode).
        CopyReplacing(source, oldPath);
        WriteFileAtomically(source, target);
        // The new file is in place from here on, so a failure in the reporting or reloading below
        // still leaves the repair reported as fixed.
        replaced = true;
        result.fixed = true;
        result.flags = h.flags;

        const std::string report = "Fixed " + ship.thumbSelection.caption + ".LiF";
        if (result.viewerWasIdle)
            services.log.LogLine(report);
        else
            services.prompts.MsgBox(report, MsgButtons::OK, MsgIcon::None, {});
        log1(services, report);

        state.label1.clear();
        if (viewer.refresh)
            viewer.refresh();
        // Reading the header again brings the new flags into the main window's boxes; the pixels
        // are not needed for that.
        LoadFile(ship, services, folder, Cp1252ToUtf8(name) + ".LiF", false);
        // ReadLif switches this button on but never off, so it is reset here.
        ship.lifControls.headerBoxes.cmdFixLif = false;
        if (result.viewerWasIdle) {
            // An empty panel marks the viewer as idle again, which the next repair of a run relies
            // on.
            state.panel(1).clear();
            if (viewer.unload)
                viewer.unload();
        }
    });
    if (!replaced) {
        // A repair that stopped early leaves the texture's file as it was (its new bytes never
        // left the atomic writer's temporary), and a viewer it called up idle goes back to idle.
        if (drawnByIdleViewer) {
            state.panel(1).clear();
            if (viewer.unload)
                viewer.unload();
        }
    }
    services.progress.SetBusy(false);
    return result;
}

namespace {

void repairRow(Ship &ship, Services &services, const fs::path &folder, const std::string &name,
               const LifRepairViewer &viewer, const LifRowFlags &rowFlags)
{
    // The drawing branch and the final report take the texture's name from the caption, so it must
    // be the name being repaired.
    ship.thumbSelection.caption = name;
    const LifRepairResult result = fixVexelLif(ship, services, folder, name, viewer);
    // The callback is optional and hears only of files that were replaced, with the flags written
    // to them.
    if (result.fixed && rowFlags)
        rowFlags(name, result.flags);
}

} // namespace

void FixSelectedLif(Ship &ship, Services &services, const fs::path &folder,
                    const TextureListView &rows, const LifRepairViewer &viewer,
                    const LifRowFlags &rowFlags)
{
    const int selected = rows.SelectedIndex();
    // Rows count from 1, so a smaller index means that nothing is selected.
    if (selected < 1)
        return;
    const std::string name = rows.ItemText(selected);
    // fixVexelLif does not test the name itself, so it is refused here; throwing inside a guard
    // reports it the same way as a failed repair.
    if (!IsPlainName(name)) {
        Guarded(services, "modLifFunctions", "fixVexelLif", name,
                [&] { throw Error("\"" + name + "\" is not a plain file name"); });
        return;
    }
    repairRow(ship, services, folder, name, viewer, rowFlags);
    // The header is read again even when the repair failed, so the boxes show the file as it now
    // stands on disk.
    LoadFile(ship, services, folder, Cp1252ToUtf8(name) + ".LiF", false);
}

void FixAllLifs(Ship &ship, Services &services, const fs::path &folder, const TextureListView &rows,
                const LifRepairViewer &viewer, const LifRowFlags &rowFlags)
{
    const int count = rows.Count();
    for (int i = 1; i <= count; ++i) {
        const std::string name = rows.ItemText(i);
        // FindLifFile also turns away names that are not plain, so such rows are passed over
        // without a message.
        if (!FindLifFile(folder, name))
            continue;
        LoadFile(ship, services, folder, Cp1252ToUtf8(name) + ".LiF", false);
        // Every file found is repaired, whether or not the load reported damage. A failure ends
        // inside that repair's own guard, and the loop goes on with the next row.
        repairRow(ship, services, folder, name, viewer, rowFlags);
    }
}

} // namespace hf
