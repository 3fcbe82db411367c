// The "Animations" tab.

#include "animation/ui/AnimationsPage.h"

#include "animation/SmdImport.h"

#include "animation/AnimationList.h"
#include "animation/KeyframeTools.h"
#include "animation/MadFile.h"
#include "animation/ui/KeyframesPage.h"
#include "base/Error.h"
#include "base/NumberRules.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TabPlacement.h"
#include "platform/ui/TextEditor.h"
#include "platform/ui/Twips.h"
#include "preview/ScenePreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace hf {

namespace {

// Builds the animation tab and turns its list, fields and buttons into edits of
// ship_.animation.animations and calls on the shared player. A row number serves as the index into
// that vector, into lstAnimations and into the keyframes page's cmbObjAnims, so additions,
// deletions and renames go to the three together. build() has to run before the handlers, which
// use its widgets without a null check. Programmatic list changes are made under signal blockers,
// and the matching click handler is then called by hand where the panels need refreshing. Playback
// is started here or on the keyframes page, advanced by Timer1_Timer and stopped through the page
// that started it.
constexpr int kPageLeft = 60;
constexpr int kPageTop = 380;
constexpr int kLineHeight = 285;

} // namespace

AnimationsPage::AnimationsPage(Ship &ship, Services &services, PageHost &host,
                               KeyframesPage &keyframes, QWidget *parent)
    : QWidget(parent)
    , ship_(ship)
    , services_(services)
    , host_(host)
    , keyframes_(keyframes)
    , player_(ship)
{
    // The keyframes page gets a pointer to this page's member, so both pages drive one player and
    // the pointer is good just as long as this page exists.
    keyframes_.setPlayer(&player_);
    openInTextEditor = [](const std::string &path) { return OpenInTextEditor(path); };
}

// The keyframes page may go first (it sits on an earlier tab); neither page reaches the other
// while the window is taken down.
AnimationsPage::~AnimationsPage() = default;

// Creates the widgets first and connects the signals last, so no handler can run while some of the
// pointers it reads are still unset.
void AnimationsPage::build(const QTabWidget &tabs)
{
    const QTabWidget *t = &tabs;
    Frame1 = named(new QGroupBox("Animation List", this), "Frame1");
    placeOnPage(Frame1, t, kPageLeft, kPageTop, 4320, 4200);
    // Coordinates are in twips and relative to the widget's parent. It serves children of the
    // group boxes; direct children of the page go through placeOnPage, which also takes the tab
    // widget.
    auto at = [](QWidget *w, int left, int top, int width, int height) {
        w->setGeometry(twips(left), twips(top), twips(width), twips(height));
    };
    lstAnimations = named(new QListWidget(Frame1), "lstAnimations");
    at(lstAnimations, 120, 300, 2200, 3780);
    // Captions share the fields' left edge at 2440 and are 255 twips high (285 - 30), so a caption
    // at 300 ends at 555, just above its field at 560.
    auto caption = [&](const char *text, const char *name, int top) {
        auto *label = named(new QLabel(text, Frame1), name);
        at(label, 2440, top, 1760, kLineHeight - 30);
    };
    caption("Name:", "lblAnimName", 300);
    txtAnimName = named(new QLineEdit(Frame1), "txtAnimName");
    at(txtAnimName, 2440, 560, 1760, kLineHeight);
    caption("Start:", "lblAnimStart", 900);
    startTime = named(new QLineEdit(Frame1), "startTime");
    at(startTime, 2440, 1160, 1760, kLineHeight);
    caption("End:", "lblAnimEnd", 1500);
    endTime = named(new QLineEdit(Frame1), "endTime");
    at(endTime, 2440, 1760, 1760, kLineHeight);
    loopBox = named(new QCheckBox("Loop", Frame1), "loopBox");
    at(loopBox, 2440, 2100, 1760, kLineHeight);
    cmdAnimApply = named(new QPushButton("Apply", Frame1), "cmdAnimApply");
    at(cmdAnimApply, 2440, 2440, 850, 345);
    cmdAnimNew = named(new QPushButton("Add", Frame1), "cmdAnimNew");
    at(cmdAnimNew, 3350, 2440, 850, 345);
    cmdAnimDelete = named(new QPushButton("Delete", Frame1), "cmdAnimDelete");
    at(cmdAnimDelete, 2440, 2860, 850, 345);
    cmdPlayAnimation = named(new QPushButton("Play", Frame1), "cmdPlayAnimation");
    at(cmdPlayAnimation, 3350, 2860, 850, 345);
    cmdCloneAnimation = named(new QPushButton("Clone", Frame1), "cmdCloneAnimation");
    at(cmdCloneAnimation, 2440, 3280, 850, 345);

    cmdLoadMADfile = named(new QPushButton("Attach existing MAD file animation to this ship", this),
                           "cmdLoadMADfile");
    // Its caption takes the whole width of the page.
    placeOnPage(cmdLoadMADfile, t, 0, kPageTop + 4320, 4440, 400);
    cmdDumpAllKeyframes = named(new QPushButton("Dump All keyframes", this), "cmdDumpAllKeyframes");
    placeOnPage(cmdDumpAllKeyframes, t, kPageLeft, kPageTop + 4800, 2100, 400);
    fraOptions = named(new QGroupBox("Options", this), "fraOptions");
    placeOnPage(fraOptions, t, kPageLeft, kPageTop + 5320, 4320, 800);
    cmdResetAllObjects = named(new QPushButton("Reset", fraOptions), "cmdResetAllObjects");
    at(cmdResetAllObjects, 120, 300, 1200, 360);

    // currentRowChanged also fires when code changes the row, not just on a mouse click. That is
    // why the methods below block the list's signals while they rebuild it.
    connect(lstAnimations, &QListWidget::currentRowChanged, this,
            [this] { lstAnimations_Click(); });
    connect(lstAnimations, &QListWidget::itemDoubleClicked, this,
            [this] { lstAnimations_DblClick(); });
    connect(cmdAnimApply, &QPushButton::clicked, this, [this] { cmdAnimApply_Click(); });
    connect(cmdAnimNew, &QPushButton::clicked, this, [this] { cmdAnimNew_Click(); });
    connect(cmdAnimDelete, &QPushButton::clicked, this, [this] { cmdAnimDelete_Click(); });
    connect(cmdPlayAnimation, &QPushButton::clicked, this, [this] { cmdPlayAnimation_Click(); });
    connect(cmdCloneAnimation, &QPushButton::clicked, this, [this] { cmdCloneAnimation_Click(); });
    connect(cmdLoadMADfile, &QPushButton::clicked, this, [this] { cmdLoadMADfile_Click(); });
    connect(cmdDumpAllKeyframes, &QPushButton::clicked, this,
            [this] { cmdDumpAllKeyframes_Click(); });
    connect(cmdResetAllObjects, &QPushButton::clicked, this,
            [this] { cmdResetAllObjects_Click(); });
}

// The player holds the scene for both pages: the keyframes page asks the player for it when it
// poses an object. Timer1_Timer accepts a null scene and then skips the drawing.
void AnimationsPage::attachScene(ScenePreview *scene)
{
    player_.attach(scene);
}

// Run this before the lists are filled again, since addNames appends. The order matters: playback
// stops first, then the rows its index refers to go away.
void AnimationsPage::ClearAnimationLists()
{
    // The interpolators hang on the frames of the ship that is about to go.
    if (player_.playingAnimation()) {
        player_.Stop();
        // Either page may have started the shared player, so both captions go back to "Play". The
        // captions are what the Play handlers test to choose between starting and stopping.
        cmdPlayAnimation->setText("Play");
        keyframes_.cmdObjectPlay->setText("Play");
    }
    {
        // Clearing moves the current row, which would run lstAnimations_Click in the middle of the
        // rebuild. The text fields are left alone here; callers that want them empty call
        // clearFields.
        const QSignalBlocker block(lstAnimations);
        lstAnimations->clear();
    }
    // The combo box is blocked for the same reason: its index change would otherwise run
    // CheckKeyframes on the ship being replaced.
    const QSignalBlocker block(keyframes_.cmbObjAnims);
    keyframes_.cmbObjAnims->clear();
}

bool AnimationsPage::Timer1_Timer()
{
    // The player does the timing and moves the objects; this method decides on drawing and on the
    // buttons. A playMode of 0 or more means the keyframes page started playback, a negative one
    // means this page did, so the right caption is reset.
    switch (player_.Timer1_Timer()) {
    case AnimationPlayback::Tick::Idle:
        return false;
    case AnimationPlayback::Tick::Ended:
        // Stopped as the user would, but the objects keep the animation's last pose; the tick
        // draws nothing more.
        if (player_.playMode() >= 0)
            keyframes_.stopObjectPlay(false);
        else
            stopPlayAnimation(false);
        // The tick still counts as the animation's, although nothing is drawn, so the caller does
        // not treat it as an idle one.
        return true;
    case AnimationPlayback::Tick::Played:
        // One render per tick, after the player has moved its objects. Without an attached scene
        // the tick is still reported as used.
        if (ScenePreview *scene = player_.scene())
            scene->canvas().Render();
        return true;
    }
    return false;
}

// Appends one row per animation to both lists in vector order, which is what makes row numbers
// valid as indices. It does not clear first: calling it on filled lists would double the names and
// break that match.
void AnimationsPage::addNames()
{
    const QSignalBlocker blockList(lstAnimations);
    // A combo box selects its first item by itself when it was empty, and that would fire
    // cmbObjAnims_Click before the remaining names are in.
    const QSignalBlocker blockCombo(keyframes_.cmbObjAnims);
    for (const MadAnimation &animation : ship_.animation.animations) {
        lstAnimations->addItem(toQt(animation.name));
        keyframes_.cmbObjAnims->addItem(toQt(animation.name));
    }
}

// The names must go in first, because CheckForAnim selects the first animation and shows its keys
// just when the combo box already has entries.
void AnimationsPage::AnimationsRead(int objIndex)
{
    addNames();
    keyframes_.CheckForAnim(objIndex);
    keyframes_.setPageEnabled(true);
}

void AnimationsPage::CheckForAnim(int objIndex)
{
    keyframes_.CheckForAnim(objIndex);
}

// Changes the widgets alone. The animation data stays as it is, since the fields reach it through
// cmdAnimApply_Click and not by being edited.
void AnimationsPage::clearFields()
{
    startTime->clear();
    endTime->clear();
    txtAnimName->clear();
    loopBox->setChecked(false);
}

void AnimationsPage::selectAnimation(int index)
{
    // The selection change shows the animation's fields (lstAnimations_Click).
    if (lstAnimations->currentRow() == index)
        lstAnimations_Click();
    else
        lstAnimations->setCurrentRow(index);
}

std::string AnimationsPage::companionFolder() const
{
    // The LOD list's folder after a load through the ship data, else the current file's.
    const std::string lodPath = host_.LodPath();
    // A folder from the LOD list wins over the one derived from the current file.
    if (!lodPath.empty())
        return lodPath;
    const std::string current = host_.CurrentFile();
    const std::size_t slash = current.find_last_of("\\/");
    // Both slash styles are accepted and the last slash is kept: for "ships/a.x" it is at position
    // 5, so substr(0, 6) gives "ships/". A bare file name has no slash and gives an empty string.
    return slash == std::string::npos ? std::string() : current.substr(0, slash + 1);
}

void AnimationsPage::cmdLoadMADfile_Click()
{
    Guarded(services_, "frmHullforge", "cmdLoadMadFile_Click", "", [&] {
        FileChoice choice;
        choice.filter = "Grenmarch Animation Files (*.mad)|*.mad";
        choice.filterIndex = 1;
        choice.initialDir = companionFolder();
        const std::optional<std::string> chosen = services_.prompts.OpenFileName(choice);
        // A cancelled dialog gives no value; an empty name is treated the same way, and nothing
        // has been changed at this point.
        if (!chosen || chosen->empty())
            return;
        // Done before the read, so the backup menus follow the chosen file even when it then
        // proves unreadable.
        host_.SetBackupMenusFor(services_, *chosen);
        // A file that cannot be read leaves the animations, their lists and the links as
        // they were.
        if (ReadMadInPlaceOfAnimations(ship_, services_, *chosen) != MadReadResult::Read)
            return;
        // The panels are refreshed just after a successful read: fields emptied, old rows removed,
        // then the new names added. AnimationsRead appends, so it has to come after the clearing.
        clearFields();
        ClearAnimationLists();
        // The keyframe panel is checked against object 0, whatever object was selected before.
        AnimationsRead(0);
    });
}

// Copies the current animation into the edit fields, from where cmdAnimApply_Click writes it back.
void AnimationsPage::lstAnimations_Click()
{
    const int a = lstAnimations->currentRow();
    // The row is -1 when nothing is selected. In that case, or when the row has no matching entry,
    // the fields keep their text.
    if (a < 0 || static_cast<std::size_t>(a) >= ship_.animation.animations.size())
        return;
    const MadAnimation &animation = ship_.animation.animations[static_cast<std::size_t>(a)];
    startTime->setText(toQt(FloatText(animation.startTime)));
    endTime->setText(toQt(FloatText(animation.endTime)));
    // Any nonzero loop value shows as ticked. Applying the fields later stores 1, so another
    // nonzero value is not preserved.
    loopBox->setChecked(animation.loop != 0);
    txtAnimName->setText(toQt(animation.name));
}

// Works like the button and so toggles too: a double click while the caption reads "Stop" ends
// playback instead of starting the clicked animation.
void AnimationsPage::lstAnimations_DblClick()
{
    cmdPlayAnimation_Click();
}

void AnimationsPage::cmdAnimNew_Click()
{
    // Counted before the addition, for two uses: the limit check here and, further down,
    // recognising the first animation.
    const int n = lstAnimations->count();
    if (n >= kMaxAnimations) {
        services_.prompts.MsgBox("Sorry, can't have more than 32 animations!");
        return;
    }
    Guarded(services_, "frmHullforge", "cmdAnimNew_Click", "", [&] {
        const std::optional<std::int32_t> added = AddAnimation(ship_);
        // No index means nothing was added, so the lists must stay untouched to keep matching the
        // vector.
        if (!added)
            return;
        const QString name =
            toQt(ship_.animation.animations[static_cast<std::size_t>(*added)].name);
        {
            // Both lists get the name while blocked. In an empty combo box the insertion alone
            // would select the item and run its handler before the list row is selected.
            const QSignalBlocker blockList(lstAnimations);
            const QSignalBlocker blockCombo(keyframes_.cmbObjAnims);
            lstAnimations->addItem(name);
            keyframes_.cmbObjAnims->addItem(name);
        }
        // Not blocked on purpose: the row change fills the fields with the new animation's values.
        selectAnimation(*added);
        // For the first animation the combo box has no earlier choice, so item 0 is chosen and the
        // keyframe panel refreshed by hand. With n at 1 or more the keyframes page keeps the
        // animation it was showing.
        if (n == 0) {
            {
                const QSignalBlocker block(keyframes_.cmbObjAnims);
                keyframes_.cmbObjAnims->setCurrentIndex(0);
            }
            keyframes_.cmbObjAnims_Click();
        }
        keyframes_.setPageEnabled(true);
    });
}

// Order matters here: stop playback, delete the data, remove the same row from both lists, then
// select and show what is left.
void AnimationsPage::cmdAnimDelete_Click()
{
    const int s = lstAnimations->currentRow();
    if (s < 0)
        return;
    Guarded(services_, "frmHullforge", "cmdAnimDelete_Click", "", [&] {
        // Playback holds an animation index, which the deletion shifts.
        if (player_.playingAnimation()) {
            // Playback is stopped by the page that started it so that its own caption is reset.
            // False leaves the objects in the pose they had reached.
            if (player_.playMode() >= 0)
                keyframes_.stopObjectPlay(false);
            else
                stopPlayAnimation(false);
        }
        // The index s is still the same in the vector and in both lists here; the rows are removed
        // afterwards with that same number.
        DeleteAnimation(ship_, services_, s);
        {
            const QSignalBlocker blockCombo(keyframes_.cmbObjAnims);
            const QSignalBlocker blockList(lstAnimations);
            keyframes_.cmbObjAnims->removeItem(s);
            // takeItem hands ownership of the item to the caller, so without the delete it would
            // leak.
            delete lstAnimations->takeItem(s);
        }
        if (lstAnimations->count() > 0) {
            {
                // Both selections move to 0 while blocked, so that each handler runs once below,
                // when both lists are settled. It also covers the case where the row was 0 already
                // and Qt would send no signal.
                const QSignalBlocker blockList(lstAnimations);
                const QSignalBlocker blockCombo(keyframes_.cmbObjAnims);
                lstAnimations->setCurrentRow(0);
                keyframes_.cmbObjAnims->setCurrentIndex(0);
            }
            keyframes_.cmbObjAnims_Click();
            lstAnimations_Click();
        } else {
            // With no animation left there is nothing to select, so the fields and the keyframe
            // panel are emptied by hand. The vector is cleared as well, so it agrees with the
            // empty lists.
            clearFields();
            keyframes_.setKeyframeInfo(false);
            keyframes_.frmKeyframeInfo->setTitle("No keyframes defined for this animation");
            keyframes_.lblkeyfdebug->setText("");
            ship_.animation.animations.clear();
        }
    });
}

void AnimationsPage::cmdAnimApply_Click()
{
    const int s = lstAnimations->currentRow();
    if (s < 0)
        return;
    Guarded(services_, "frmHullforge", "cmdAnimApply_Click", "", [&] {
        // Both numbers are parsed before anything is written, so bad text in one field cannot
        // leave a half-changed animation. For example, start "1" with end "x" shows the message
        // and stores neither.
        const std::optional<double> start = StrictNumber(fromQt(startTime->text()));
        const std::optional<double> end = StrictNumber(fromQt(endTime->text()));
        if (!start || !end) {
            services_.prompts.MsgBox("Invalid numeric input. Please check and re-enter");
            return;
        }
        // An empty name cancels the whole apply without a message, times and loop flag included.
        if (txtAnimName->text().isEmpty())
            return;
        // The row comes from the list, so it is checked against the vector before use; the error
        // goes to the surrounding Guarded.
        if (static_cast<std::size_t>(s) >= ship_.animation.animations.size())
            throw Error("Subscript out of range: animation " + std::to_string(s));
        MadAnimation &animation = ship_.animation.animations[static_cast<std::size_t>(s)];
        animation.startTime = static_cast<float>(*start);
        animation.endTime = static_cast<float>(*end);
        animation.loop = loopBox->isChecked() ? 1 : 0;
        animation.name = fromQt(txtAnimName->text());
        // The name is shown in two places, so both are updated. The combo box is blocked and its
        // current choice does not change.
        lstAnimations->item(s)->setText(txtAnimName->text());
        const QSignalBlocker block(keyframes_.cmbObjAnims);
        keyframes_.cmbObjAnims->setItemText(s, txtAnimName->text());
    });
}

// Builds the clone on top of the Add command: a new animation is appended, given the source's
// length and a name, and then gets the keys once the user has settled the end time.
void AnimationsPage::cmdCloneAnimation_Click()
{
    const int src = lstAnimations->currentRow();
    if (src < 0)
        return;
    Guarded(services_, "frmHullforge", "cmdCloneAnimation_Click", "", [&] {
        auto &animations = ship_.animation.animations;
        if (static_cast<std::size_t>(src) >= animations.size())
            throw Error("Subscript out of range: animation " + std::to_string(src));
        // A copy, not a reference: the addition below can reallocate the vector, and a reference
        // to the source would then dangle.
        const MadAnimation source = animations[static_cast<std::size_t>(src)];
        const float d = source.endTime - source.startTime;
        const std::size_t before = animations.size();
        cmdAnimNew_Click();
        // The Add handler returns nothing, so an unchanged size is how a refusal, such as a full
        // list, is noticed.
        if (animations.size() == before)
            return;
        // The new animation is the last one. The Add handler selected it, so the source row is
        // selected again afterwards.
        const auto t = static_cast<std::int32_t>(animations.size() - 1);
        const float s = animations[static_cast<std::size_t>(t)].startTime;
        selectAnimation(src);
        // Keeps the source's length from the new start: a source running from 2 to 5 has d = 3, so
        // a clone starting at 10 ends at 13.
        animations[static_cast<std::size_t>(t)].endTime = s + d;
        const bool reverse =
            services_.prompts.MsgBox("Do you want to reverse the keyframes for the new animation?",
                                     MsgButtons::YesNo)
            == MsgResult::Yes;
        // Both prefixes can apply: "Walk" becomes "Clone of Walk", or "Reverse Clone of Walk" when
        // reversed.
        const std::string name =
            (reverse ? "Reverse " : "") + std::string("Clone of ") + source.name;
        animations[static_cast<std::size_t>(t)].name = name;
        lstAnimations->item(t)->setText(toQt(name));
        {
            const QSignalBlocker block(keyframes_.cmbObjAnims);
            keyframes_.cmbObjAnims->setItemText(t, toQt(name));
        }
        const std::optional<float> e = AskCloneEndTime(services_, s, d, reverse);
        // Without an end time no keys are copied, but the new animation stays in the lists with
        // its name and the length set above.
        if (!e)
            return;
        // The chosen end replaces the s + d default before the keys are copied, and the same value
        // is passed on to the copying.
        animations[static_cast<std::size_t>(t)].endTime = *e;
        CloneAnimationKeys(ship_, services_, src, t, *e, reverse);
    });
}

void AnimationsPage::cmdPlayAnimation_Click()
{
    const int a = lstAnimations->currentRow();
    if (a < 0)
        return;
    // The caption is the toggle's state: any text other than "Play" means playback is running, so
    // code that stops the player must also reset it.
    if (cmdPlayAnimation->text() != "Play") {
        // The pose stays where playback left it; "Reset 3D display" gives the rest pose.
        stopPlayAnimation(false);
        return;
    }
    Guarded(services_, "frmHullforge", "cmdPlayAnimation_Click", "", [&] {
        // The caption changes just when the player reports a start, so a refused start leaves the
        // button ready for another try.
        if (player_.PlayAll(services_, a))
            cmdPlayAnimation->setText("Stop");
    });
}

void AnimationsPage::stopPlayAnimation(bool restPose)
{
    Guarded(services_, "frmHullforge", "cmdPlayAnimation_Click", "", [&] {
        // Stop returns the indices of the objects playback moved, so a return to the rest pose
        // touches those and leaves other objects alone.
        const std::vector<int> moved = player_.Stop();
        cmdPlayAnimation->setText("Play");
        if (restPose)
            for (int objIndex : moved)
                host_.preview().ResetPeoObject(ship_, services_, objIndex);
    });
}

void AnimationsPage::mnuImportFromSMD_Click()
{
    // Declared outside the guarded block so that it outlives it. If the dialog fails, it stays
    // empty and the check below ends the import.
    std::optional<std::string> chosen;
    Guarded(services_, "frmHullforge", "mnuImportFromSMD_Click", "", [&] {
        FileChoice choice;
        choice.filter = "Milkshape HalfLife sequence files (*.smd)|*.smd";
        choice.filterIndex = 1;
        choice.initialDir = companionFolder();
        chosen = services_.prompts.OpenFileName(choice);
    });
    if (!chosen || chosen->empty())
        return;
    // Every question comes before anything changes: the import's own, then the preview's.
    std::optional<SmdSequence> sequence =
        PrepareSmdImport(ship_, services_, PathFromText(*chosen), 0);
    if (sequence) {
        const bool preview =
            services_.prompts.MsgBox(
                "Do you wish to see a preview of the anim, straight from the file?",
                MsgButtons::YesNo, MsgIcon::None, kSmdImportTitle)
            == MsgResult::Yes;
        Guarded(services_, "frmHullforge", "mnuImportFromSMD_Click", "", [&] {
            // Stops with the rest pose, unlike the Play button, so the objects playback had moved
            // are reset before the sequence replaces the animations.
            stopPlayAnimation(true);
            clearFields();
            ClearAnimationLists();
            if (!ApplySmdImport(ship_, services_, *sequence, 0))
                return;
            // The lists were emptied above, so the names now read from the ship start again at row
            // 0, which is then selected to fill the fields.
            addNames();
            selectAnimation(0);
            // The interpolators are laid whether or not a preview was wanted; the answer just
            // decides if they start playing now.
            player_.LaySmdInterpolators(services_, *sequence);
            if (preview) {
                player_.PlayLaidInterpolators();
                cmdPlayAnimation->setText("Stop");
            }
        });
    }
    keyframes_.setKeyframeInfo(true);
    keyframes_.setPageEnabled(true);
}

void AnimationsPage::cmdDumpAllKeyframes_Click()
{
    // The dump is written to the program folder's path given here; no returned path means there is
    // nothing to open.
    const std::optional<fs::path> file =
        DumpAllKeyframes(ship_, services_, PathFromText(host_.ProgramFolder()));
    if (!file)
        return;
    // Opened without a shell and without waiting for the editor.
    Guarded(services_, "modMad", "DumpAllKeyframes", "", [&] {
        // An unset opener and an opener that reports failure are handled alike. The dump itself is
        // already on disk by then.
        if (!openInTextEditor || !openInTextEditor(TextFromPath(*file)))
            throw Error("No text editor found!");
    });
}

// Goes through the model's objects by index, so objects without animation are reset too. Playback
// is not stopped and the ship's keys are not changed.
void AnimationsPage::cmdResetAllObjects_Click()
{
    for (int i = 0; i < static_cast<int>(ship_.model.objects.size()); ++i)
        host_.preview().ResetPeoObject(ship_, services_, i);
}

} // namespace hf
