/*
 * Loads the text of an SHP file into the ship data and writes three gun values back into that
 * text. Reading goes line by line: the first word picks the action, a GUN line opens a new record,
 * and the gun lines after it apply to that latest record, except BindGun, which names its gun
 * itself. Slave links are checked after the last line, because they may point forward. Saving uses
 * the file on disk as the template and replaces its Type, BarrelLength and RecoilLength lines from
 * the gun table.
 */
#include "markers/ShpFile.h"

#include "base/Error.h"
#include "base/ErrorContext.h"
#include "base/NumberRules.h"
#include "base/Paths.h"
#include "base/TextRoutines.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace hf {

namespace {

constexpr const char *kModule = "modShp";
// Every list and its count are 16-bit in the file's world: a file with more entries is no
// ship's, and the limit keeps a hostile file from growing the tables without bound.
constexpr std::size_t kMaxEntries = 32767;

// The folder of a path with its final separator ("\" or "/"), "" when it names none.
std::string folderOf(const std::string &path)
{
    // The separator stays on, so a file name can be appended directly: "ships/a.shp" gives
    // "ships/", and a bare "a.shp" gives "".
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string gunText(std::int32_t gun)
{
    return std::to_string(gun);
}

// Gives null for an index outside the table, which most setters take as "do nothing"; readLine
// relies on this when it passes -1 for a gun line above the first GUN. The pointer must not be
// kept across an append, which may move the records.
ShpGun *gunAt(ShipData &data, std::int32_t gun)
{
    if (gun < 0 || gun >= data.nShpGunRecords())
        return nullptr;
    return &data.shpGuns[static_cast<std::size_t>(gun)];
}

// A number of the file as a single-precision value; beyond its range the read fails as the
// conversion would.
float toSingle(double value)
{
    // Infinities and NaN pass through unchanged; a finite value such as 1e39 fails, because the
    // cast could not represent it.
    if (std::isfinite(value) && std::fabs(value) > static_cast<double>(FLT_MAX))
        throw Error("Overflow");
    return static_cast<float>(value);
}

// The leading number of a word: 0 when it does not begin with one.
float leadingNumber(const std::string &word)
{
    return toSingle(Val(word));
}

// The whole word as a number, rounded to a 16-bit integer (halves to even). A word that is no
// number, the empty one included, or that lies outside 16 bits fails.
std::int16_t wholeNumber(const std::string &word)
{
    std::string_view text = word;
    // std::from_chars accepts a minus sign but no plus sign, so "+5" has to lose its sign first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // The character filter keeps out words such as "inf" and "nan", which std::from_chars would
    // otherwise read as numbers.
    const bool numeric =
        !text.empty() && text.find_first_not_of("0123456789.eE+-") == std::string_view::npos;
    double value = 0;
    const auto result = numeric ? std::from_chars(text.data(), text.data() + text.size(), value)
                                : std::from_chars_result{text.data(), std::errc::invalid_argument};
    // The end pointer must reach the end of the word: "12-3" passes the filter, but parsing stops
    // after "12" and the word is refused. For a well-formed number too large for a double, such as
    // "1e999", the pointer does reach the end, so it falls through to the overflow test.
    if (!numeric || result.ec == std::errc::invalid_argument
        || result.ptr != text.data() + text.size())
        throw Error("Type mismatch: '" + word + "' is no number");
    if (result.ec == std::errc::result_out_of_range)
        throw Error("Overflow");
    return ToInt16(value);
}

template <class List, class Entry> void append(List &list, Entry entry, const char *what)
{
    // Tested before the insertion, so the 32768th entry fails and the highest index is 32766,
    // which still fits the 16-bit gun numbers of BindGun and SlaveDriver.
    if (list.size() >= kMaxEntries)
        throw Error(std::string("Too many ") + what + " lines (more than 32767)");
    list.push_back(std::move(entry));
}

bool isSalvageType(const std::string &type)
{
    const std::string lower = LCase(type);
    return lower == "dpt_salvage" || lower == "dpt_salvagelatch" || lower == "dpt_salvageprocess";
}

// Without a comma in w, w is the name and word3 the type. With one, both come from w and word3 is
// not used: "dock1,DPT_Salvage,x" gives the name "dock1" and the type "DPT_Salvage", cut at the
// second comma.
void addDockPoint(ShipData &data, const std::string &w, const std::string &word3)
{
    ShpDockPoint point;
    const std::size_t comma = w.find(',');
    if (comma == std::string::npos) {
        point.name = w;
        point.type = word3;
    } else {
        point.name = w.substr(0, comma);
        const std::size_t next = w.find(',', comma + 1);
        point.type =
            w.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
    }
    if (isSalvageType(point.type))
        ++data.nShpSalvageDocks;
    append(data.shpDockPoints, std::move(point), "DockPoint");
}

// Asks before a limit is stored on a gun that is not turreted; true to store it.
bool limitAccepted(ShipData &data, Services &services, std::int32_t gun)
{
    // A missing gun is refused before the question, so a limit line above the first GUN shows no
    // message. The type is the one known at this moment: a limit line that comes before its gun's
    // Type line finds kGunTypeNone and asks. Nothing remembers the answer, so each limit line of
    // such a gun asks again.
    const ShpGun *record = gunAt(data, gun);
    if (!record)
        return false;
    if (record->type == kGunTypeTurreted)
        return true;
    return services.prompts.MsgBox(kShpLimitQuestion, MsgButtons::YesNo, MsgIcon::Exclamation,
                                   kShpReaderTitle)
           == MsgResult::Yes;
}

void setLimit(ShipData &data, Services &services, float value, std::int32_t gun,
              float ShpGun::*field)
{
    // limitAccepted gives true only for a gun that has a record, so the pointer needs no second
    // null test here. A refused limit leaves the field at its former value, 0 in a new record.
    if (limitAccepted(data, services, gun))
        gunAt(data, gun)->*field = value;
}

// A slave whose master index names no gun of the file, or itself, would send the firing arcs
// to a record that does not exist: such a link is dropped once the whole file is known (a
// master may come after its slave).
void checkSlaveDrivers(ShipData &data, Services &services)
{
    // In a file of three guns, gun 2 may name master 0 or 1; 2 is itself, and 3 or -2 names no
    // gun, so those links go back to -1. The problem is reported and not thrown, so the remaining
    // guns are still checked and the load goes on.
    for (std::size_t g = 0; g < data.shpGuns.size(); ++g) {
        ShpGun &gun = data.shpGuns[g];
        if (gun.slaveDriver == -1)
            continue;
        if (gun.slaveDriver >= 0 && gun.slaveDriver < data.nShpGuns()
            && static_cast<std::size_t>(gun.slaveDriver) != g)
            continue;
        SetErrorContext(kModule, "loadShpFile", "GUN " + std::to_string(g));
        services.errors.ReportError("SlaveDriver " + std::to_string(gun.slaveDriver) + " of gun "
                                    + std::to_string(g)
                                    + " names no other gun of the file; the link is dropped");
        gun.slaveDriver = -1;
    }
}

void readLine(Ship &ship, Services &services, const std::string &file, const std::string &folder,
              const std::string &line)
{
    ShipData &data = ship.shipData;
    // Keys are compared with exact case. A line without a word and a line with an unknown key
    // change nothing.
    const std::string key = GetWord(line, 1);
    if (key.empty())
        return;
    const std::string w2 = GetWord(line, 2);
    const std::string w3 = GetWord(line, 3);
    // The word routine records a context of its own; a failure of this line names the file.
    SetErrorContext(kModule, "loadShpFile", file);
    // Taken before the line is acted on, so it is the gun opened by the last GUN line, or -1 while
    // there is none. A load starts with no blank records, which makes this the last entry of the
    // table.
    const std::int32_t latest = data.nShpGuns() - 1;
    // The names the file holds become paths beside it.
    if (key == "LODFile") {
        ship.frame.modelFiles.lodFile = folder + Cp1252ToUtf8(w2);
    } else if (key == "pMexData") {
        ship.frame.modelFiles.mexFile = folder + Cp1252ToUtf8(w2);
    } else if (key == "NUMBER_OF_GUNS") {
        data.shpNumberOfGuns = wholeNumber(w2);
    } else if (key == "NUMBER_OF_NAV_LIGHTS") {
        data.shpNumberOfNavLights = wholeNumber(w2);
    } else if (key == "NUMBER_OF_SALVAGE_POINTS") {
        data.shpNumberOfSalvagePoints = wholeNumber(w2);
    } else if (key == "NUMBER_OF_DOCK_POINTS") {
        data.shpNumberOfDockPoints = wholeNumber(w2);
    } else if (key == "GUN") {
        // The number behind GUN is not read: the record's index is its place among the GUN lines.
        // The lines that follow fill in the default values.
        append(data.shpGuns, ShpGun{}, "GUN");
    } else if (key == "Type") {
        setGunType(data, w2, latest);
    } else if (key == "BarrelLength") {
        setGunBarrelLength(data, leadingNumber(w2), latest);
    } else if (key == "RecoilLength") {
        setGunRecoilLength(data, leadingNumber(w2), latest);
    } else if (key == "SlaveDriver") {
        // Val reads just the leading number, so trailing text is tolerated here, while the
        // NUMBER_OF_ lines go through wholeNumber and fail on it.
        setGunSlaveDriver(data, ToInt16(Val(w2)), latest);
    } else if (key == "minturnangle") {
        setGunMinTurnAngle(data, services, leadingNumber(w2), latest);
    } else if (key == "maxturnangle") {
        setGunMaxTurnAngle(data, services, leadingNumber(w2), latest);
    } else if (key == "mindeclination") {
        setGunMinDeclination(data, services, leadingNumber(w2), latest);
    } else if (key == "maxdeclination") {
        setGunMaxDeclination(data, services, leadingNumber(w2), latest);
    } else if (key == "BindGun") {
        // The two words are joined with a single blank, the form setGunBinding splits again. Its
        // result is not used, so a faulty BindGun line is passed over and reading continues with
        // the next line.
        setGunBinding(data, services, w2 + " " + w3);
    } else if (key == "NavLight") {
        append(data.shpNavLights, ShpPointName{w2}, "NavLight");
    } else if (key == "SalvagePoint") {
        const std::size_t comma = w2.find(',');
        // The comma is required here, unlike for a dock point; the text behind it is not kept.
        if (comma == std::string::npos)
            throw Error("SalvagePoint '" + w2 + "' has no comma after its name");
        append(data.shpSalvagePoints, ShpPointName{w2.substr(0, comma)}, "SalvagePoint");
    } else if (key == "DockPoint") {
        addDockPoint(data, w2, w3);
    }
}

// "#0.00": at least one digit before the point, exactly two after it, the exact value rounded
// half away from zero.
std::string fixedTwo(float value)
{
    // Infinity and NaN are written without a decimal point, which the digit work below depends on.
    if (!std::isfinite(value))
        return FloatText(value);
    // Sixty decimals hold every float that can round to a non-zero hundredth exactly, so a
    // tie is seen as a tie.
    char buffer[512];
    // The largest float has 39 digits before the point; with the sign, the point and 60 decimals
    // that is 101 characters, well inside the buffer.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                   std::chars_format::fixed, 60)
                         .ptr;
    std::string text(buffer, end);
    // The sign is taken off so that rounding works on the magnitude, which moves ties away from
    // zero: 0.125 becomes "0.13" and -0.125 becomes "-0.13".
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.erase(0, 1);
    const std::size_t point = text.find('.');
    const bool up = text[point + 3] >= '5';
    // Whole digits and two decimals are joined so a carry can run across the point. For
    // 9.998046875 the third decimal is 8, so "999" is rounded up: each 9 turns to 0, a 1 is put in
    // front, and "1000" becomes "10.00".
    std::string digits = text.substr(0, point) + text.substr(point + 1, 2);
    if (up) {
        std::size_t i = digits.size();
        while (i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
            if (i == 0)
                digits.insert(digits.begin(), '1');
        }
    }
    std::string result =
        digits.substr(0, digits.size() - 2) + "." + digits.substr(digits.size() - 2);
    // A negative value that rounds to zero loses its sign: -0.001 gives "0.00", not "-0.00".
    if (negative && result.find_first_not_of("0.") != std::string::npos)
        result.insert(result.begin(), '-');
    return result;
}

} // namespace

// Accepts CR, LF and CRLF, even mixed in one text. Blank lines are kept as empty entries, so
// positions in the list match the file's line numbers, but a final line end adds no extra entry:
// "a\r\n\r\nb\n" gives "a", "" and "b". Only an empty text gives an empty list, which both callers
// treat as a failure.
std::vector<std::string> SplitShpLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        // Steps over the LF of a CRLF pair, which would otherwise count as a second, empty line.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

bool loadShpFile(Ship &ship, Services &services, const std::string &file)
{
    return Guarded(services, kModule, "loadShpFile", file, [&] {
        // Cleared before the file is looked up, so after a failed load the ship data holds nothing
        // of the previous ship, only what was read up to the failure. The frame's fields change
        // later, once the bytes have been read.
        ship.shipData.clear();
        const std::optional<fs::path> path = ResolveExisting({}, file);
        if (!path)
            throw Error("File not found: " + file);
        const std::vector<std::uint8_t> bytes = ReadFileBytes(*path);
        ship.frame.peoOnly = false;
        ship.frame.modelFiles.shpFile = file;
        ReadShpText(ship, services, file,
                    std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    });
}

// Adds to the ship data without clearing it, so the caller must start from an empty one. A failing
// line throws out of the loop: the lines before it stay applied, and neither the slave check nor
// the mad file name is reached.
void ReadShpText(Ship &ship, Services &services, const std::string &file, std::string_view text)
{
    const std::string folder = folderOf(file);
    const std::vector<std::string> lines = SplitShpLines(text);
    if (lines.empty())
        throw Error("Input past end of file: " + file + " is empty");
    for (const std::string &line : lines) {
        readLine(ship, services, file, folder, line);
        // The setters record their own context; a failure later on names the file again.
        SetErrorContext(kModule, "loadShpFile", file);
    }
    checkSlaveDrivers(ship.shipData, services);
    ship.frame.modelFiles.madFile = BaseName(file) + "mad";
}

// Names are matched with exact case; an unknown one leaves the code as it was, kGunTypeNone in a
// new record. Two pairs of names share a code, so the record does not tell GUN_HiddenGimble from
// GUN_Gimble, and GetGunTypeName gives the latter for both.
void setGunType(ShipData &data, const std::string &name, std::int32_t gun)
{
    SetErrorContext(kModule, "setGunType", name + "|" + gunText(gun));
    ShpGun *record = gunAt(data, gun);
    if (!record)
        return;
    if (name == "GUN_Gimble" || name == "GUN_HiddenGimble")
        record->type = kGunTypeFixed;
    else if (name == "GUN_NewGimble" || name == "GUN_VisibleGimble")
        record->type = kGunTypeTurreted;
    else if (name == "GUN_MissileLauncher")
        record->type = kGunTypeMissiles;
}

void setGunBarrelLength(ShipData &data, float value, std::int32_t gun)
{
    if (ShpGun *record = gunAt(data, gun))
        record->barrelLength = value;
}

void setGunRecoilLength(ShipData &data, float value, std::int32_t gun)
{
    if (ShpGun *record = gunAt(data, gun))
        record->recoilLength = value;
}

void setGunSlaveDriver(ShipData &data, std::int32_t master, std::int32_t gun)
{
    ShpGun *record = gunAt(data, gun);
    if (!record)
        return;
    // Stored unchecked, since the master's GUN block may still follow; checkSlaveDrivers judges
    // the index at the end of the read.
    record->slaveDriver = master;
    const std::string seeMaster = "(see master GUN" + std::to_string(master) + ")";
    // Only empty names are filled, so an object from an earlier BindGun line is kept. A later
    // BindGun line may still replace this text with a real object.
    if (record->azimuthObject.empty())
        record->azimuthObject = seeMaster;
    if (record->declinationObject.empty())
        record->declinationObject = seeMaster;
}

void setGunMinTurnAngle(ShipData &data, Services &services, float value, std::int32_t gun)
{
    setLimit(data, services, value, gun, &ShpGun::minTurnAngle);
}

void setGunMaxTurnAngle(ShipData &data, Services &services, float value, std::int32_t gun)
{
    setLimit(data, services, value, gun, &ShpGun::maxTurnAngle);
}

void setGunMinDeclination(ShipData &data, Services &services, float value, std::int32_t gun)
{
    setLimit(data, services, value, gun, &ShpGun::minDeclination);
}

void setGunMaxDeclination(ShipData &data, Services &services, float value, std::int32_t gun)
{
    setLimit(data, services, value, gun, &ShpGun::maxDeclination);
}

// Splits text into an object, a gun and the controls bound: "turret1 GUN2,azimuth" gives the
// object "turret1", gun 2 and the azimuth object. A failure ends inside Guarded and makes the
// result false.
bool setGunBinding(ShipData &data, Services &services, const std::string &text)
{
    return Guarded(services, kModule, "setGunBinding", text, [&] {
        const std::size_t blank = text.find(' ');
        const std::string object = text.substr(0, blank);
        // Text without a blank leaves rest empty, so it fails at the comma test below.
        const std::string rest =
            blank == std::string::npos ? std::string() : StripLeading(text.substr(blank + 1));
        const std::size_t comma = rest.find(',');
        if (comma == std::string::npos)
            throw Error("BindGun '" + text + "' has no comma after its gun");
        const std::string gunWord = rest.substr(0, comma);
        // Skips the three letters in front of the number; the rest must be a complete number, so
        // "GUN2x" fails.
        const std::int16_t gun = wholeNumber(Mid(gunWord, 4));
        // The table holds the GUN blocks read so far, so a BindGun line must come after the block
        // of the gun it names.
        ShpGun *record = gunAt(data, gun);
        if (!record)
            throw Error("BindGun names gun " + std::to_string(gun) + ", but the file has "
                        + std::to_string(data.nShpGuns()) + " guns");
        // The search covers everything behind the object in any case, and the three tests are
        // independent, so one line can set several controls.
        const std::string kinds = LCase(rest);
        if (kinds.find("azimuth") != std::string::npos) {
            record->azimuthObject = object;
            record->bound = true;
        }
        if (kinds.find("declination") != std::string::npos) {
            record->declinationObject = object;
            record->bound = true;
        }
        // A recoil object does not set bound, which stands for azimuth and declination alone.
        if (kinds.find("recoil") != std::string::npos)
            record->recoilObject = object;
        // Runs after the assignments, so just the names still empty become "(none)". The text a
        // SlaveDriver line left is kept, while a SlaveDriver line that comes after this finds the
        // names filled and does not change them.
        if (record->declinationObject.empty())
            record->declinationObject = "(none)";
        if (record->azimuthObject.empty())
            record->azimuthObject = "(none)";
    });
}

std::string GetGunTypeName(std::int32_t code)
{
    switch (code) {
    case kGunTypeFixed:
        return "GUN_Gimble";
    case kGunTypeTurreted:
        return "GUN_NewGimble";
    case kGunTypeMissiles:
        return "GUN_MissileLauncher";
    case kGunTypeMines:
        return "GUN_MineLauncher";
    default:
        return {};
    }
}

// Builds the new text in memory and returns it without touching the file. Lines without a gun
// value keep their content, but every line ends in CRLF, the last one included, whatever the input
// used.
std::string RewriteShpText(const ShipData &data, const std::string &file, std::string_view text)
{
    const std::vector<std::string> lines = SplitShpLines(text);
    if (lines.empty())
        throw Error("Input past end of file: " + file + " is empty");
    std::string out;
    out.reserve(text.size() + lines.size() * 2 + 64);
    // The gun whose block is being passed, -1 outside a block. It stays a double so that a huge
    // number in the file can be compared with the table size before it is cast to an index.
    double current = -1;
    std::size_t number = 0;
    // Called just for lines that need a gun value. Its failure ends the whole rewrite, so
    // saveSHPfile does not reach the write and the file stays as it was.
    auto currentGun = [&]() -> const ShpGun & {
        if (current < 0 || current >= static_cast<double>(data.shpGuns.size()))
            throw Error("Line " + std::to_string(number) + " of " + file
                        + " lies outside a GUN block of a loaded gun");
        return data.shpGuns[static_cast<std::size_t>(current)];
    };
    for (std::string line : lines) {
        ++number;
        // A key must start in the first column and be followed by a blank; a line that begins with
        // a blank has an empty key and is copied as it is.
        const std::size_t blank = line.find(' ');
        if (blank != std::string::npos) {
            const std::string key = line.substr(0, blank);
            if (key == "GUN") {
                // The block is matched by the number it carries, while the reader counts GUN
                // lines, so the two agree when the blocks are numbered 0, 1, 2 and so on in file
                // order.
                current = RoundHalfEven(Val(StripLeading(line.substr(blank + 1))));
            } else if (key == "Type") {
                // A type the reader did not know has no name to write: the line stays.
                const std::string name = GetGunTypeName(currentGun().type);
                // "Type" with 32 blanks and the two length keys with 24 are all 36 characters
                // wide, so the values line up in one column.
                if (!name.empty())
                    line = "Type" + std::string(32, ' ') + name;
            } else if (key == "BarrelLength") {
                line = "BarrelLength" + std::string(24, ' ') + fixedTwo(currentGun().barrelLength);
            } else if (key == "RecoilLength") {
                line = "RecoilLength" + std::string(24, ' ') + fixedTwo(currentGun().recoilLength);
            }
        }
        // Only a line that is exactly "}" closes the block; a gun value line after it fails until
        // the next GUN line.
        if (line == "}")
            current = -1;
        out += line;
        out += "\r\n";
    }
    return out;
}

ShpSaveResult saveSHPfile(const ShipData &data, Services &services, const std::string &file)
{
    SetErrorContext(kModule, "saveSHPfile", file);
    const fs::path target = PathFromText(file);
    std::error_code ec;
    // The existing text is the template for the rewrite, so without a file there is nothing to
    // save into. With ec given, a failed status query also ends here as NoFile and does not throw.
    if (!fs::is_regular_file(target, ec))
        return ShpSaveResult::NoFile;
    const bool ok = Guarded(services, kModule, "saveSHPfile", file, [&] {
        const std::vector<std::uint8_t> bytes = ReadFileBytes(target);
        const std::string out = RewriteShpText(
            data, file,
            std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
        // The complete copy replaces the file in one step, so the file is never half written;
        // a link stays a link, and the file keeps its owner and mode.
        WriteFileAtomically(target, out);
    });
    if (!ok)
        return ShpSaveResult::Failed;
    return ShpSaveResult::Written;
}

std::optional<ShpGunDisplay> displayShpGunInfo(const ShipData &data, Services &services,
                                               std::int32_t gun)
{
    // Assigned at the very end of the guarded block, so a failure gives an empty result and not a
    // half-filled one.
    std::optional<ShpGunDisplay> shown;
    Guarded(services, kModule, "displayShpGunInfo", gunText(gun), [&] {
        // Checked against all records, so the blank ones behind the GUN blocks can be shown too.
        if (gun < 0 || gun >= data.nShpGunRecords())
            throw Error("Subscript out of range: gun " + gunText(gun) + " of "
                        + std::to_string(data.nShpGunRecords()));
        const ShpGun &record = data.shpGuns[static_cast<std::size_t>(gun)];
        ShpGunDisplay d;
        // Type codes start at 1 and the index at 0: kGunTypeFixed gives 0, kGunTypeMines 3, and an
        // unknown type -1.
        d.typeIndex = record.type - 1;
        d.recoilLength = FloatText(record.recoilLength);
        d.barrelLength = FloatText(record.barrelLength);
        d.azimuthCaption = "Azimuth:";
        d.declinationCaption = "Declination:";
        d.angles = {FloatText(record.minTurnAngle), FloatText(record.maxTurnAngle),
                    FloatText(record.minDeclination), FloatText(record.maxDeclination)};
        d.azimuthObject = record.azimuthObject;
        d.declinationObject = record.declinationObject;
        shown = std::move(d);
    });
    return shown;
}

// Compares without regard to case and stops at the first match, so of several objects with the
// same name the lowest index wins.
std::optional<std::int32_t> ObjectNamed(const Ship &ship, const std::string &name)
{
    const std::string wanted = LCase(name);
    for (std::size_t i = 0; i < ship.model.objects.size(); ++i)
        if (LCase(ship.model.objects[i].name) == wanted)
            return static_cast<std::int32_t>(i);
    return std::nullopt;
}

std::int32_t FindObjectByName(const Ship &ship, const std::string &name)
{
    // A result of 0 means either the first object or no match, even in a model without objects; a
    // caller that must tell these apart needs ObjectNamed.
    return ObjectNamed(ship, name).value_or(0);
}

} // namespace hf
