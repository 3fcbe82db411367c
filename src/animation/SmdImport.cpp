/*
 * Turns an SMD file into keyframes of the loaded ship through two calls that share one
 * SmdSequence. PrepareSmdImport parses the text, converts the angles, settles the root and links
 * nodes to model objects; ApplySmdImport then writes the animation entry and rebuilds the MAD
 * table from those links. The root's position has to be moved to its child before resetRoot zeroes
 * it. The animation entry has to be made before the keys, because making it shifts the frame times
 * the keys are computed from.
 */
#include "animation/SmdImport.h"

#include "animation/SmdRotation.h"
#include "base/Error.h"
#include "base/TextRoutines.h"
#include "preview/Math3D.h"
#include "ship/Ship.h"

#include <string>

namespace hf {

namespace {

const char *const kModule = "modSmd";
const char *const kProcedure = "getSMDInfo";

// The time between the end of the animations there are and the first frame of the new one.
constexpr double kFrameGap = 0.03334;

const Quaternion kNoTurn{1, 0, 0, 0};

const std::string kRotationQuestion =
    "Hullforge detected an inappropriate rotation order (i.e. \xF2ther than Z -> Y -> X).\r\n"
    "Your animation will probably be disrupted. Continue?";

bool yes(Services &services, const std::string &question)
{
    return services.prompts.MsgBox(question, MsgButtons::YesNo, MsgIcon::None, kSmdImportTitle)
           == MsgResult::Yes;
}

// Every bone but the root's into the keyframe convention; false on a No to the question a
// rotation that does not convert cleanly asks.
bool convertRotations(SmdSequence &sequence, Services &services)
{
    // Cleared in a separate pass so that, if a No stops the loop below, the bones it did not reach
    // still read as unconverted.
    for (SmdFrame &frame : sequence.frames)
        for (SmdBone &bone : frame.bones)
            bone.converted = false;
    for (SmdFrame &frame : sequence.frames)
        for (std::size_t slot = 1; slot < frame.bones.size(); ++slot) {
            SmdBone &bone = frame.bones[slot];
            const SmdBoneRotation r =
                ConvertSmdRotation(MakeVector(bone.rotX, bone.rotY, bone.rotZ));
            bone.qInverse = r.inverse;
            bone.q = r.check;
            bone.converted = true;
            // Asked once for each bone and frame that fails the check. A No leaves this bone's
            // file angles in place, and the caller drops the whole sequence.
            if (!r.consistent && !yes(services, kRotationQuestion))
                return false;
            bone.rotX = r.angles.x;
            bone.rotY = r.angles.y;
            bone.rotZ = r.angles.z;
        }
    return true;
}

// A skeleton whose root has one child: the child takes the root's translation, in the
// editor's axes.
void moveRootTranslation(SmdSequence &sequence)
{
    // With two or more children under the root nothing is moved, and resetRoot then discards the
    // root's position.
    int underRoot = 0;
    for (const SmdNode &node : sequence.nodes)
        underRoot += node.parent == 0 ? 1 : 0;
    if (underRoot != 1)
        return;
    const SmdNode *child = nullptr;
    // The count above includes node 0 but this search does not, so child stays null when node 0 is
    // the one naming parent 0.
    for (std::size_t n = 1; n < sequence.nodes.size() && !child; ++n)
        if (sequence.nodes[n].parent == 0)
            child = &sequence.nodes[n];
    if (!child)
        return;
    for (SmdFrame &frame : sequence.frames) {
        const SmdBone &root = frame.bones[0];
        for (std::size_t slot = 1; slot < frame.bones.size(); ++slot) {
            SmdBone &bone = frame.bones[slot];
            if (bone.id != child->id)
                continue;
            // Replaces the child's own position instead of adding to it. A root at (1, 2, 3) puts
            // the child at (1, 3, -2).
            bone.posX = root.posX;
            bone.posY = root.posZ;
            bone.posZ = -root.posY;
            break;
        }
    }
}

void resetRoot(SmdSequence &sequence)
{
    for (SmdFrame &frame : sequence.frames) {
        SmdBone &root = frame.bones[0];
        root.posX = root.posY = root.posZ = 0;
        root.rotX = root.rotY = root.rotZ = 0;
        root.q = kNoTurn;
        root.qInverse = kNoTurn;
        root.converted = true;
    }
}

// Links every node but the root to the last model object of its exact name (object 0 takes
// no part); the number of nodes linked.
int matchBones(const Ship &ship, SmdSequence &sequence)
{
    for (SmdNode &node : sequence.nodes)
        node.objectLink = -1;
    const auto &objects = ship.model.objects;
    // A later object overwrites an earlier match: if objects 3 and 7 both bear a node's name, its
    // link ends as 7.
    for (std::size_t i = 1; i < objects.size(); ++i) {
        if (objects[i].deleted())
            continue;
        for (std::size_t n = 1; n < sequence.nodes.size(); ++n)
            if (sequence.nodes[n].name == objects[i].name)
                sequence.nodes[n].objectLink = static_cast<std::int16_t>(i);
    }
    int matched = 0;
    for (std::size_t n = 1; n < sequence.nodes.size(); ++n)
        matched += sequence.nodes[n].objectLink >= 0 ? 1 : 0;
    return matched;
}

// The keyframes take a linked node's bone from the line its id names in each frame.
void checkBoneSlots(const SmdSequence &sequence)
{
    // fillMadObject uses the id as an index into frame.bones, which ReadSmdSequence sizes to the
    // number of nodes, so an id outside that range would read beyond the vector. With 4 nodes, ids
    // 0 to 3 pass. Unlinked nodes get no keys, so their ids are not checked.
    for (const SmdNode &node : sequence.nodes)
        if (node.objectLink >= 0
            && (node.id < 0 || static_cast<std::size_t>(node.id) >= sequence.nodes.size()))
            throw Error("The SMD node \"" + ShownName(node.name) + "\" has the id "
                        + std::to_string(node.id) + ", which names no bone line of a frame");
}

void setKey(Keyframe &key, const SmdBone &bone)
{
    key.tension = key.continuity = key.bias = 0;
    key.posX = bone.posX;
    key.posY = bone.posY;
    key.posZ = bone.posZ;
    key.rotX = bone.rotX;
    key.rotY = bone.rotY;
    key.rotZ = bone.rotZ;
}

// The animation entry; the end of the animations before it.
double addAnimation(Animations &tables, SmdSequence &sequence, int index)
{
    tables.animations.resize(static_cast<std::size_t>(index) + 1);
    double latest = 0;
    for (const MadAnimation &animation : tables.animations)
        if (animation.endTime > latest)
            latest = animation.endTime;
    MadAnimation &entry = tables.animations[static_cast<std::size_t>(index)];
    entry.name = "Animation_#" + std::to_string(index + 1);
    entry.startTime = 0;
    // If the earlier animations end at 2 s and the frames run from 0 to 1 s, the start becomes
    // 2.03334, the frame times 0.03334 to 1.03334 and the end 3.03334. With nothing before it, the
    // animation starts at 0 and the times stay as read. The shift is stored in the sequence, so
    // applying the same sequence again would add the gap once more.
    if (latest != 0) {
        entry.startTime = static_cast<float>(latest + kFrameGap);
        for (SmdFrame &frame : sequence.frames)
            frame.time = static_cast<float>(double{frame.time} + kFrameGap);
    }
    // fillMadObject computes the last frame's key time with the same sum and rounding, so the two
    // floats are equal and a search for keys with time <= end still includes that key.
    entry.endTime = static_cast<float>(latest + double{sequence.frames.back().time});
    entry.loop = 0;
    return latest;
}

void fillMadObject(MadObject &mad, const std::string &name, const SmdSequence &sequence,
                   std::int16_t slot, double latest, float endTime)
{
    const std::size_t frames = sequence.frames.size();
    mad.animBits = 1;
    mad.name = name;
    // Three frames give five keys: 0 is the leading pad, 1 to 3 are the frames and 4 is the
    // trailing pad.
    mad.keys.assign(frames + 2, Keyframe{});
    for (std::size_t k = 1; k <= frames; ++k) {
        const SmdFrame &frame = sequence.frames[k - 1];
        setKey(mad.keys[k], frame.bones[static_cast<std::size_t>(slot)]);
        mad.keys[k].time = static_cast<float>(latest + double{frame.time});
    }
    // The pads repeat the first and last poses outside the animation's range: -1 lies before any
    // start addAnimation sets, and the other lies a second past the end.
    setKey(mad.keys.front(), sequence.frames.front().bones[static_cast<std::size_t>(slot)]);
    mad.keys.front().time = -1.0f;
    setKey(mad.keys.back(), sequence.frames.back().bones[static_cast<std::size_t>(slot)]);
    mad.keys.back().time = static_cast<float>(double{endTime} + 1.0);
}

} // namespace

std::optional<SmdSequence> PrepareSmdImport(const Ship &ship, Services &services,
                                            const fs::path &file, int listedAnimations)
{
    // Filled only by the last statement of the lambda, so an early return or an exception leaves
    // it empty.
    std::optional<SmdSequence> prepared;
    Guarded(services, kModule, kProcedure, TextFromPath(file), [&] {
        if (listedAnimations + 1 > kMaxMaskedAnimations) {
            services.prompts.MsgBox("Can't have more than 32 animations!", MsgButtons::OK,
                                    MsgIcon::Critical, kSmdImportTitle);
            return;
        }
        if (ship.model.objects.empty()) {
            services.prompts.MsgBox("Load a ship before importing an SMD sequence.", MsgButtons::OK,
                                    MsgIcon::Exclamation, kSmdImportTitle);
            return;
        }
        // With an error_code the test returns false instead of throwing, so a missing file ends
        // the import without a message.
        std::error_code ec;
        if (!fs::is_regular_file(file, ec))
            return;
        const FileBuffer bytes = ReadFileBuffer(file);
        SmdSequence sequence = ReadSmdSequence(
            std::string_view(reinterpret_cast<const char *>(bytes.bytes().data()), bytes.size()));
        if (!convertRotations(sequence, services))
            return;
        moveRootTranslation(sequence);
        resetRoot(sequence);
        const int matched = matchBones(ship, sequence);
        checkBoneSlots(sequence);
        // The 1 stands for the root, which matchBones never links. With 5 nodes, 4 matches ask
        // nothing and 3 bring up the question.
        if (matched + 1 < static_cast<int>(sequence.nodes.size())
            && !yes(services, "Not all bone names match! Do you wish to continue? "))
            return;
        prepared = std::move(sequence);
    });
    return prepared;
}

bool ApplySmdImport(Ship &ship, Services &services, SmdSequence &sequence, int listedAnimations)
{
    return Guarded(services, kModule, kProcedure, "", [&] {
        // The code below takes the last frame and the first node, so neither list may be empty.
        // Both checks come before the first write to the ship, so a sequence refused here changes
        // nothing.
        if (sequence.frames.empty() || sequence.nodes.empty())
            throw Error("The SMD sequence has no frames or no nodes");
        checkBoneSlots(sequence);
        Animations &tables = ship.animation;
        const double latest = addAnimation(tables, sequence, listedAnimations);
        const float endTime = tables.animations[static_cast<std::size_t>(listedAnimations)].endTime;

        int matched = 0;
        for (std::size_t n = 1; n < sequence.nodes.size(); ++n)
            matched += sequence.nodes[n].objectLink >= 0 ? 1 : 0;
        tables.madObjects.assign(static_cast<std::size_t>(matched), MadObject{});
        // No object keeps an index into the table just replaced.
        for (PeoObject &object : ship.model.objects)
            object.animIndex = -1;
        std::int16_t next = 0;
        sequence.nodes.front().madIndex = -1;
        // MAD indexes follow the order of the nodes, not of the model objects. The object and the
        // node receive the same number, which ties both to one table entry.
        for (std::size_t n = 1; n < sequence.nodes.size(); ++n) {
            SmdNode &node = sequence.nodes[n];
            node.madIndex = -1;
            if (node.objectLink < 0)
                continue;
            PeoObject &object = ship.model.objects.at(static_cast<std::size_t>(node.objectLink));
            object.animIndex = next;
            node.madIndex = next;
            fillMadObject(tables.madObjects[static_cast<std::size_t>(next)], object.name, sequence,
                          node.id, latest, endTime);
            ++next;
        }
    });
}

} // namespace hf
