/*
 * Checks the points of a MEX file against the SHP data in two stages. PointNameRead looks up one
 * marker's name as it is read, and EndOfRead compares totals once the table is full. They are
 * linked by nMexSalvageDocks in the marker table, which CheckShpPointName raises during the first
 * stage and EndOfRead reports, so the per-point calls have to come first. Edition 262 findings go
 * to the load message sink, while other editions mainly use message boxes. Both stages return at
 * once when ship.frame.peoOnly is set.
 */
#include "markers/MexShipChecks.h"

#include "base/Error.h"
#include "base/NumberRules.h"
#include "base/Services.h"
#include "markers/Markers.h"
#include "markers/MexFile.h"
#include "markers/ShipData.h"
#include "ship/Ship.h"

#include <cstddef>
#include <string>
#include <utility>

namespace hf {
namespace {

const std::string kBreak = "\n";

bool sameNoCase(const std::string &a, const std::string &b)
{
    // Comparing sizes first skips the two case conversions for names that cannot match; "Dock1"
    // and "DOCK1" count as equal.
    return a.size() == b.size() && UCase(a) == UCase(b);
}

// A template because the SHP lists are passed in as they are; an entry type only needs a name
// member. An empty list gives false.
template <typename List> bool listed(const List &list, const std::string &name)
{
    for (const auto &entry : list)
        if (sameNoCase(entry.name, name))
            return true;
    return false;
}

// Looks at the first three characters without regard to case, so "Tow1" and "poi_a" qualify and
// "TO" is too short.
bool towOrPoi(const std::string &name)
{
    if (name.size() < 3)
        return false;
    const std::string head = UCase(name.substr(0, 3));
    return head == "TOW" || head == "POI";
}

std::string num(int value)
{
    return std::to_string(value);
}

} // namespace

bool CheckShpPointName(Ship &ship, const std::string &kind, const std::string &pointName)
{
    const ShipData &data = ship.shipData;
    bool found = false;
    if (kind == "dock")
        found = listed(data.shpDockPoints, pointName);
    else if (kind == "salv")
        found = listed(data.shpSalvagePoints, pointName);
    else if (kind == "light")
        found = listed(data.shpNavLights, pointName);
    // This runs whether or not the name was found above, so the return value says nothing about
    // it. Each call counts again: checking the same name twice adds two to nMexSalvageDocks.
    if (kind == "dock" && towOrPoi(pointName)) {
        Markers &m = ship.markers;
        ++m.nMexSalvageDocks;
        // The name is compared with its case here, unlike the list lookup. Markers sharing the
        // name all get blue 255, and their other colour parts stay as they were.
        for (MexChunk &c : m.mexChunks)
            if (c.pointName == pointName)
                c.blue = 255;
    }
    return found;
}

MexShipChecks::MexShipChecks(LoadMessageSink addLoadMessage)
    : addLoadMessage_(std::move(addLoadMessage))
{}

// Messages added from here on go to the new sink; an empty one silences them.
void MexShipChecks::setLoadMessageSink(LoadMessageSink addLoadMessage)
{
    addLoadMessage_ = std::move(addLoadMessage);
}

void MexShipChecks::AddLoadMessage(const std::string &text) const
{
    // Calling an empty std::function throws, so without a sink the message is dropped.
    if (addLoadMessage_)
        addLoadMessage_(text);
}

// Requires the marker at slot to have its pointName already, because the name is taken from the
// table. Types other than "Nav", "Sal" and "Dok" pass without a check.
void MexShipChecks::PointNameRead(Ship &ship, Services &services, const std::string &type, int slot,
                                  int edition)
{
    if (ship.frame.peoOnly)
        return;
    Markers &m = ship.markers;
    // The negative test must come before the cast, which would turn -1 into a huge index. With
    // five markers, slot 5 throws and the text gives the range as 0 to 4.
    if (slot < 0 || static_cast<std::size_t>(slot) >= m.mexChunks.size())
        throw Error("Marker point " + num(slot) + " is outside the marker table (0 to "
                    + num(static_cast<int>(m.mexChunks.size()) - 1) + ").");
    // A copy: the TOW/POI rule writes into the table while the name is in use.
    const std::string name = m.mexChunks[static_cast<std::size_t>(slot)].pointName;
    // Any edition other than 262 follows the base-game branch, including unknown ones.
    const bool expansion = edition == kMexEdition262;
    if (type == "Nav") {
        // For an expansion file the lookup is skipped altogether, so navlight names go unchecked
        // there and only their number is compared in EndOfRead.
        if (!expansion && !CheckShpPointName(ship, "light", name))
            services.prompts.MsgBox("Navlight " + name + " not found in SHP-file");
    } else if (type == "Sal") {
        // Expansion salvage points are looked up among the SHP dock points, which also puts them
        // through the TOW/POI rule. Base-game ones use the salvage list and never reach that rule.
        if (expansion) {
            if (!CheckShpPointName(ship, "dock", name))
                AddLoadMessage("Salvage point " + name + " in MEX not found in SHP-file.");
        } else if (!CheckShpPointName(ship, "salv", name)) {
            services.prompts.MsgBox("Salvage point " + name + " not found in SHP-file!");
        }
    } else if (type == "Dok") {
        // The call has to happen in both editions even when the name is found, since it also
        // counts and colours TOW/POI docks.
        if (CheckShpPointName(ship, "dock", name))
            return;
        if (expansion)
            AddLoadMessage("Dock point " + name + " in MEX not found in SHP-file.");
        else
            services.prompts.MsgBox("Dock point " + name + " not found in SHP-file.");
    }
}

// Changes neither the markers nor the ship data. A mismatch does not end the pass, so one file can
// produce several messages.
void MexShipChecks::EndOfRead(Ship &ship, Services &services, int edition)
{
    if (ship.frame.peoOnly)
        return;
    const bool expansion = edition == kMexEdition262;
    const ShipData &d = ship.shipData;
    const Markers &m = ship.markers;
    const int mexGuns = m.nMexGuns;
    const int mexLights = m.nMexNavLights;
    const int mexDocks = m.nMexDockPoints;
    const int mexSalvage = m.nMexSalvagePoints;
    const int mexSalvageDocks = m.nMexSalvageDocks;
    // Serves the findings whose wording is the same in both editions; those with different texts
    // choose their own route below.
    auto report = [&](const std::string &text) {
        if (expansion)
            AddLoadMessage(text);
        else
            services.prompts.MsgBox(text);
    };

    // Example: two salvage docks counted in the SHP file and three salvage points in the MEX file
    // give "(resp. 2, and 3)".
    if (expansion && d.nShpSalvageDocks != mexSalvage)
        AddLoadMessage("The number of 'Sundering'-type salvage points among "
                       + num(d.nShpDockPoints())
                       + " dock points in your SHP-file does not match the number of salvage "
                         "points found in your MEX file (resp. "
                       + num(d.nShpSalvageDocks) + ", and " + num(mexSalvage) + ")." + kBreak);

    // The next four tests involve no MEX data: they hold each number the SHP file declares against
    // the entries found in it.
    if (d.nShpGuns() != d.shpNumberOfGuns)
        report("The 'NUMBER_OF_GUNS' parameter in the SHP-file does not correspond to the "
               "number of guns found in the SHP-file.");
    if (d.nShpNavLights() != d.shpNumberOfNavLights)
        report("The 'NUMBER_OF_NAV_LIGHTS' parameter in the SHP-file does not correspond to the "
               "number of navlights found in the SHP-file.");
    if (d.nShpDockPoints() != d.shpNumberOfDockPoints)
        report("The 'NUMBER_OF_DOCK_POINTS' parameter in the SHP-file does not correspond to the "
               "number of dock points found in the SHP-file.");
    if (d.nShpSalvagePoints() != d.shpNumberOfSalvagePoints)
        report("The 'NUMBER_OF_SALVAGE_POINTS' parameter in the SHP-file does not correspond to "
               "the number of salvage points found in the SHP-file.");

    // The comparison uses the guns found in the SHP file, not its NUMBER_OF_GUNS. A ship without a
    // GUN block has zero there, so four MEX guns trigger the message on a valid ship; hence the
    // explanation in the text.
    if (mexGuns != d.nShpGuns()) {
        if (expansion)
            AddLoadMessage("The number of guns found in your MEX-file does not correspond to the "
                           "number of guns found in your SHP-file (resp. "
                           + num(mexGuns) + " and " + num(d.nShpGuns()) + ")."
                           + " (Carriers, motherships and resource ships have no GUN block in "
                             "their SHP files, and the NUMBER_OF_GUNS of resource collectors, "
                             "probes and utility craft is zero.)"
                           + kBreak);
        else
            services.prompts.MsgBox(
                "The number of guns found in your MEX-file does not correspond" + kBreak
                + " to the number of guns found in your SHP-file (resp. " + num(mexGuns) + " and "
                + num(d.nShpGuns()) + ")." + kBreak + kBreak
                + "    (Motherships, carriers, resource collectors, probes and other" + kBreak
                + "    unarmed ships have no GUN block in their SHP files.)");
    }

    if (mexLights != d.nShpNavLights()) {
        if (expansion)
            AddLoadMessage("The number of navlights found in your MEX-file does not correspond "
                           "to the number of navlights found in your SHP-file (resp. "
                           + num(mexLights) + " and " + num(d.nShpNavLights()) + ")." + kBreak);
        else
            services.prompts.MsgBox(
                "The number of navlights found in your MEX-file does not correspond" + kBreak
                + " to the number of navlights found in your SHP-file (resp. " + num(mexLights)
                + " and " + num(d.nShpNavLights()) + ")." + kBreak);
    }

    // For an expansion file the dock list covers both kinds of point, so the sum is compared:
    // three docks plus two salvage points agree with five SHP dock points.
    if (!expansion && mexDocks != d.nShpDockPoints()) {
        services.prompts.MsgBox(
            "The number of dock points found in your MEX-file does not correspond" + kBreak
            + " to the number of dock points found in your SHP-file (resp. " + num(mexDocks)
            + " and " + num(d.nShpDockPoints()) + ")." + kBreak);
    } else if (mexSalvage + mexDocks != d.nShpDockPoints()) {
        AddLoadMessage("The number of dock and salvage points found in your MEX-file does not "
                       "correspond to the number of dock points found in your SHP-file (resp. "
                       + num(mexSalvage + mexDocks) + " and " + num(d.nShpDockPoints()) + ")."
                       + kBreak);
    }

    // Only base-game files are held against the SHP salvage list; the expansion counterpart is the
    // salvage dock comparison further up.
    if (!expansion && mexSalvage != d.nShpSalvagePoints())
        services.prompts.MsgBox(
            "The number of salvage points found in your MEX-file does not correspond" + kBreak
            + " to the number of salvage points found in your SHP-file (resp. " + num(mexSalvage)
            + " and " + num(d.nShpSalvagePoints()) + ")." + kBreak);

    // Adds a hint to the earlier salvage mismatch when TOW/POI names may explain it. With two SHP
    // salvage docks, no MEX salvage points and two docks named "TOW...", both messages appear.
    if (expansion && mexSalvageDocks > 0 && d.nShpSalvageDocks != mexSalvage)
        AddLoadMessage("Hullforge identified " + num(mexSalvageDocks)
                       + " dock points as possible Sundering salvage points among "
                       + num(mexSalvage + mexDocks) + " dock and salvage points in your MEX file.");
}

} // namespace hf
