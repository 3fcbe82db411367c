// The keyframe panel on the "Keyframes" page.

#include "animation/ui/KeyframesPage.h"

#include "animation/Playback.h"
#include "base/Error.h"
#include "base/ErrorContext.h"
#include "base/NumberRules.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TabPlacement.h"
#include "platform/ui/Twips.h"
#include "preview/ScenePreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>

namespace hf {

namespace {

// Shows and edits the keys that the selected object has in the animation chosen in cmbObjAnims.
// CheckKeyframes is the centre: it finds those keys, sets the slider to their index range, fills
// the fields through GetKeyframe and poses the preview through ApplyKeyframeMatrix. The slider's
// value is a direct index into the MAD object's keys, so it has to be set before the fields are
// read or a key is edited. The object comes from ship_.frame.selectedObject, which is shared with
// the rest of the program. The player belongs to the animations page and is reached by pointer;
// build() must run before the other methods use the widgets.
constexpr int kKeyframesTab = 2;
constexpr int kPageLeft = 60;
constexpr int kPageTop = 380;
constexpr int kLineHeight = 285;
constexpr const char *kNoKeysForObject = "No keyframes defined for this object";

// Gives the members of a control array distinct object names: base "txtKeyVal" with index 3
// becomes "txtKeyVal_3".
QString indexedName(const char *base, int index)
{
    return QString("%1_%2").arg(base).arg(index);
}

// Turns a combo box index into an animation. An empty combo box gives -1 and so null. The pointer
// goes into the vector and must not be kept across an addition or deletion.
const MadAnimation *chosenAnimation(const Ship &ship, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= ship.animation.animations.size())
        return nullptr;
    return &ship.animation.animations[static_cast<std::size_t>(index)];
}

// The selected object's MAD object, or null when it has none.
MadObject *entryOf(Ship &ship, int objIndex)
{
    if (objIndex < 0 || static_cast<std::size_t>(objIndex) >= ship.model.objects.size())
        return nullptr;
    // Objects and MAD objects are numbered separately, and animIndex links the two. A negative or
    // too large link counts as having no entry, so callers need just the null check.
    const std::int32_t entry = ship.model.objects[static_cast<std::size_t>(objIndex)].animIndex;
    if (entry < 0 || entry >= ship.animation.nMadObjects())
        return nullptr;
    return &ship.animation.madObjects[static_cast<std::size_t>(entry)];
}

} // namespace

KeyframesPage::KeyframesPage(Ship &ship, Services &services, PageHost &host, QWidget *parent)
    : QWidget(parent)
    , ship_(ship)
    , services_(services)
    , host_(host)
{}

void KeyframesPage::build(QTabWidget &tabs)
{
    // Kept for setPageEnabled, which later switches this page's tab on and off.
    tabs_ = &tabs;
    const QTabWidget *t = &tabs;
    lblObjectName = named(new QLabel(this), indexedName("lblObjectName", 1));
    placeOnPage(lblObjectName, t, kPageLeft, kPageTop, 4200, kLineHeight);
    Label4 = named(new QLabel("Object Animations:", this), "Label4");
    placeOnPage(Label4, t, kPageLeft, kPageTop + 330, 1850, kLineHeight);
    cmbObjAnims = named(new QComboBox(this), "cmbObjAnims");
    placeOnPage(cmbObjAnims, t, kPageLeft + 1900, kPageTop + 300, 1450, 315);
    cmdObjectPlay = named(new QPushButton("Play", this), "cmdObjectPlay");
    placeOnPage(cmdObjectPlay, t, kPageLeft + 3400, kPageTop + 280, 800, 360);

    frmKeyframeInfo = named(new QGroupBox("Keyframe Information", this), "frmKeyframeInfo");
    placeOnPage(frmKeyframeInfo, t, kPageLeft, kPageTop + 720, 4200, 4700);
    QGroupBox *f = frmKeyframeInfo;
    // Places children of the group box relative to it, in twips; widgets lying directly on the
    // page use placeOnPage.
    auto at = [](QWidget *w, int left, int top, int width, int height) {
        w->setGeometry(twips(left), twips(top), twips(width), twips(height));
    };
    sldObjKeyf = named(new QSlider(Qt::Horizontal, f), "sldObjKeyf");
    sldObjKeyf->setTickPosition(QSlider::TicksBelow);
    // A click beside the handle moves by one key rather than by Qt's larger default step.
    sldObjKeyf->setPageStep(1);
    at(sldObjKeyf, 120, 300, 3960, 360);
    lblkeyfdebug = named(new QLabel(f), "lblkeyfdebug");
    at(lblkeyfdebug, 120, 680, 3960, kLineHeight);

    // The grid: heads X, Y, Z; rows Position and Rotation; heads Tens., Cont., Bias; Other;
    // Time with "Auto".
    const int column[3] = {1200, 2150, 3100};
    const char *heads[3] = {"X", "Y", "Z"};
    // Tick boxes 0 to 2 head the X, Y and Z columns, while 3 and 4 head the Position and Rotation
    // rows, so a position or rotation value sits under one column tick and beside one row tick.
    for (int i = 0; i < 3; ++i) {
        chkKeyfUse[static_cast<std::size_t>(i)] =
            named(new QCheckBox(heads[i], f), indexedName("chkKeyfUse", i));
        at(chkKeyfUse[static_cast<std::size_t>(i)], column[i], 1000, 900, kLineHeight);
    }
    chkKeyfUse[3] = named(new QCheckBox("Position", f), indexedName("chkKeyfUse", 3));
    at(chkKeyfUse[3], 120, 1330, 1050, kLineHeight);
    chkKeyfUse[4] = named(new QCheckBox("Rotation", f), indexedName("chkKeyfUse", 4));
    at(chkKeyfUse[4], 120, 1660, 1050, kLineHeight);
    const char *lowerHeads[3] = {"Tens.", "Cont.", "Bias"};
    // The lower ticks run backwards from left to right, while the text boxes below them run
    // forwards. "Cont." in the middle column is tick 6 but text box 8, so a tick's index cannot be
    // used to find its text box.
    const int lowerIndex[3] = {7, 6, 5};
    for (int i = 0; i < 3; ++i) {
        // A reference to the array slot, so that assigning the new box stores it in chkKeyfUse.
        QCheckBox *&box = chkKeyfUse[static_cast<std::size_t>(lowerIndex[i])];
        box = named(new QCheckBox(lowerHeads[i], f), indexedName("chkKeyfUse", lowerIndex[i]));
        at(box, column[i], 2000, 900, kLineHeight);
    }
    Label3_8 = named(new QLabel("Other", f), indexedName("Label3", 8));
    at(Label3_8, 120, 2330, 1050, kLineHeight);
    chkKeyfUse[8] = named(new QCheckBox("Time", f), indexedName("chkKeyfUse", 8));
    at(chkKeyfUse[8], 120, 2660, 1050, kLineHeight);
    for (int i = 0; i < 10; ++i)
        txtKeyVal[static_cast<std::size_t>(i)] =
            named(new QLineEdit(f), indexedName("txtKeyVal", i));
    // Fixes the meaning of the indices: 1 to 3 lie in the Position row, 4 to 6 in the Rotation row
    // and 7 to 9 under Tens., Cont. and Bias; 0 is the time. PanelFields and KeyframeFromFields
    // exchange values in this same order.
    for (int i = 0; i < 3; ++i) {
        at(txtKeyVal[static_cast<std::size_t>(1 + i)], column[i], 1330, 900, kLineHeight);
        at(txtKeyVal[static_cast<std::size_t>(4 + i)], column[i], 1660, 900, kLineHeight);
        at(txtKeyVal[static_cast<std::size_t>(7 + i)], column[i], 2330, 900, kLineHeight);
    }
    at(txtKeyVal[0], column[0], 2660, 900, kLineHeight);
    cmdAutoKeyfTime = named(new QPushButton("Auto", f), "cmdAutoKeyfTime");
    at(cmdAutoKeyfTime, column[1], 2630, 900, 345);

    cmdKeyfApply = named(new QPushButton("Apply to:", f), "cmdKeyfApply");
    at(cmdKeyfApply, 120, 3060, 1050, 345);
    cmbApplyKeyframeType = named(new QComboBox(f), "cmbApplyKeyframeType");
    at(cmbApplyKeyframeType, column[0], 3060, 2800, 315);
    cmdKeyInsert = named(new QPushButton("Insert keyframe", f), "cmdKeyInsert");
    at(cmdKeyInsert, 120, 3500, 1900, 345);
    cmdKeyDelete = named(new QPushButton("Delete keyframe", f), "cmdKeyDelete");
    at(cmdKeyDelete, 2150, 3500, 1900, 345);
    cmdCopyToNext = named(new QPushButton("Copy all keys to:", f), "cmdCopyToNext");
    at(cmdCopyToNext, 120, 3940, 1900, 345);
    cmbObjectList = named(new QComboBox(f), "cmbObjectList");
    at(cmbObjectList, 2150, 3950, 1900, 315);
    cmdResetPeoObject = named(new QPushButton("Reset 3D display", this), "cmdResetPeoObject");
    placeOnPage(cmdResetPeoObject, t, kPageLeft, kPageTop + 5520, 1900, 360);

    // Both this signal and the slider's valueChanged also fire on changes made by code, so the
    // methods that set these widgets block them first. The connections come last, when the widgets
    // the handlers read exist.
    connect(cmbObjAnims, &QComboBox::currentIndexChanged, this, [this] { cmbObjAnims_Click(); });
    connect(sldObjKeyf, &QSlider::valueChanged, this, [this] { sldObjKeyf_Scroll(); });
    connect(cmdObjectPlay, &QPushButton::clicked, this, [this] { cmdObjectPlay_Click(); });
    connect(cmdKeyfApply, &QPushButton::clicked, this, [this] { cmdKeyfApply_Click(); });
    connect(cmdKeyInsert, &QPushButton::clicked, this, [this] { cmdKeyInsert_Click(); });
    connect(cmdKeyDelete, &QPushButton::clicked, this, [this] { cmdKeyDelete_Click(); });
    connect(cmdAutoKeyfTime, &QPushButton::clicked, this, [this] { cmdAutoKeyfTime_Click(); });
    connect(cmdCopyToNext, &QPushButton::clicked, this, [this] { cmdCopyToNext_Click(); });
    connect(cmdResetPeoObject, &QPushButton::clicked, this, [this] { cmdResetPeoObject_Click(); });
}

// Sets the starting state after build(): the choices for Apply, and a hidden panel until an object
// with keys is shown.
void KeyframesPage::Form_Load()
{
    const QSignalBlocker block(cmbApplyKeyframeType);
    cmbApplyKeyframeType->clear();
    // The order of these texts matters: cmdKeyfApply_Click passes the item's index, 0 to 2, to
    // ApplyKeyframe as the kind of change.
    cmbApplyKeyframeType->addItems(
        {"Current keyframe only", "Current key all objects", "All keys current object"});
    cmbApplyKeyframeType->setCurrentIndex(0);
    setKeyframeInfo(false);
}

void KeyframesPage::setPageEnabled(bool enabled)
{
    if (tabs_)
        tabs_->setTabEnabled(kKeyframesTab, enabled);
}

// The range goes in before the value because a slider clamps its value to the current range: with
// an old range of 0 to 3, a value of 5 would become 3. Signals are blocked since setRange can move
// the value too, and the scroll handler would then run halfway.
void KeyframesPage::setSlider(int minimum, int maximum, int value, bool enabled)
{
    const QSignalBlocker block(sldObjKeyf);
    sldObjKeyf->setRange(minimum, maximum);
    sldObjKeyf->setValue(value);
    sldObjKeyf->setEnabled(enabled);
}

KeyfUse KeyframesPage::ticks() const
{
    KeyfUse use{};
    // Read by index, so entry i of the result belongs to chkKeyfUse[i]. A partly checked box would
    // count as not ticked.
    for (std::size_t i = 0; i < use.size(); ++i)
        use[i] = chkKeyfUse[i]->checkState() == Qt::Checked;
    return use;
}

// Starts the panel afresh on the first animation. objIndex decides whether there is a MAD object
// at all; the keys shown come from ship_.frame.selectedObject, so the caller should have set the
// selection beforehand.
void KeyframesPage::CheckForAnim(int objIndex)
{
    Guarded(services_, "modMad", "CheckForAnim", std::to_string(objIndex), [&] {
        // Without an entry the old keys must not stay on screen, so the panel is hidden, its title
        // says why and the position text is emptied.
        if (!entryOf(ship_, objIndex)) {
            setKeyframeInfo(false);
            frmKeyframeInfo->setTitle(kNoKeysForObject);
            lblkeyfdebug->setText("");
            return;
        }
        if (cmbObjAnims->count() > 0) {
            {
                // Blocked so that CheckKeyframes runs exactly once through the call below, whether
                // the index really changes or was 0 already and Qt would stay silent.
                const QSignalBlocker block(cmbObjAnims);
                cmbObjAnims->setCurrentIndex(0);
            }
            CheckKeyframes();
        }
    });
}

// Shows or hides the key fields as one group. The Insert button is not among them, so a first key
// can still be added to an object that has none.
void KeyframesPage::setKeyframeInfo(bool show)
{
    Guarded(services_, "modMad", "setKeyframeInfo", BoolText(show), [&] {
        for (QWidget *w :
             {static_cast<QWidget *>(sldObjKeyf), static_cast<QWidget *>(Label3_8),
              static_cast<QWidget *>(lblkeyfdebug), static_cast<QWidget *>(cmdKeyfApply),
              static_cast<QWidget *>(cmbApplyKeyframeType),
              static_cast<QWidget *>(cmdAutoKeyfTime)})
            w->setVisible(show);
        for (QLineEdit *box : txtKeyVal)
            box->setVisible(show);
        for (QCheckBox *box : chkKeyfUse) {
            box->setVisible(show);
            // The boxes are ticked again on each call, when showing as well as when hiding. Since
            // CheckKeyframes calls this, the user's own ticks last until the panel is next
            // refreshed.
            box->setCheckState(Qt::Checked);
        }
        // Delete and Copy are greyed out rather than hidden.
        cmdKeyDelete->setEnabled(show);
        cmdCopyToNext->setEnabled(show);
    });
}

void KeyframesPage::CheckKeyframes()
{
    const int selected = ship_.frame.selectedObject;
    if (selected < 0)
        return;
    Guarded(services_, "modMad", "CheckKeyframes", "", [&] {
        MadObject *entry = entryOf(ship_, selected);
        if (!entry)
            return;
        const MadAnimation *a = chosenAnimation(ship_, cmbObjAnims->currentIndex());
        // With no animation chosen the key set is empty, so that case takes the same path as an
        // animation in which this object has no keys.
        const PanelKeys keys = a ? FindPanelKeys(*entry, *a) : PanelKeys{};
        if (!keys.any()) {
            setKeyframeInfo(false);
            frmKeyframeInfo->setTitle(kNoKeysForObject);
            return;
        }
        const int n = keys.count();
        // Comes before the slider is set up. It also unhides the slider, which cmdKeyInsert_Click
        // takes as the sign that a key is being shown.
        setKeyframeInfo(true);
        // A single key leaves nothing to scroll, so the slider is disabled; for a key at index 4
        // it runs from 0 to 4 and stands at its right end. With keys 3 to 7 it runs over just
        // those indices and starts at 3.
        if (n == 1)
            setSlider(0, keys.last, keys.last, false);
        else
            setSlider(keys.first, keys.last, keys.first, true);
        frmKeyframeInfo->setTitle(QString("Keyframe Information: %1 found").arg(n));
        // Taken after the slider is set, because its value is the key's index. The copy keeps the
        // two calls below independent of the vector.
        const Keyframe key = entry->keys[static_cast<std::size_t>(sldObjKeyf->value())];
        GetKeyframe(key);
        ApplyKeyframeMatrix(selected, key);
    });
}

void KeyframesPage::GetKeyframe(const Keyframe &key)
{
    Guarded(services_, "modMad", "GetKeyframe", "", [&] {
        // Reads the slider and not the key, so the text shows raw indices into the object's keys:
        // at index 3 with keys 3 to 7 it says "3 of 7".
        lblkeyfdebug->setText(
            QString("%1 of %2").arg(sldObjKeyf->value()).arg(sldObjKeyf->maximum()));
        // The fields come in text box order, so value i goes to txtKeyVal[i] without any mapping.
        const KeyfFields fields = PanelFields(key);
        for (std::size_t i = 0; i < fields.size(); ++i)
            txtKeyVal[i]->setText(toQt(FloatText(fields[i])));
    });
}

// Poses the preview's object from the key and leaves the ship's data alone. It does not draw the
// scene itself.
void KeyframesPage::ApplyKeyframeMatrix(int objIndex, const Keyframe &key)
{
    Guarded(services_, "modMad", "ApplyKeyframeMatrix", std::to_string(objIndex), [&] {
        ScenePreview *scene = player_ ? player_->scene() : nullptr;
        // Having no player or no scene is a normal state; the panel then works without a preview.
        if (!scene)
            return;
        // The preview has its own object list, so the index is checked against that one and not
        // against the model's.
        if (objIndex < 0 || static_cast<std::size_t>(objIndex) >= scene->peo3Dobjects.size())
            throw Error("Subscript out of range: object " + std::to_string(objIndex));
        Object3D &record = scene->peo3Dobjects[static_cast<std::size_t>(objIndex)];
        scene->SetFramePosition(record, {key.posX, key.posY, key.posZ});
        scene->SetFrameEulers(record, {key.rotX, key.rotY, key.rotZ});
    });
}

// Besides answering the combo box, it is called directly by the animations page after index
// changes made under a signal blocker.
void KeyframesPage::cmbObjAnims_Click()
{
    CheckKeyframes();
}

// Runs for slider moves made by the user or by the keyboard; setSlider blocks it, and the code
// that calls setSlider shows the key itself.
void KeyframesPage::sldObjKeyf_Scroll()
{
    const int selected = ship_.frame.selectedObject;
    if (selected < 0) {
        services_.prompts.MsgBox("Please select an object first.");
        return;
    }
    MadObject *entry = entryOf(ship_, selected);
    const int v = sldObjKeyf->value();
    // Between selecting another object and refreshing the panel the slider can hold an index from
    // the previous one, so it is checked against this object's keys.
    if (!entry || v < 0 || static_cast<std::size_t>(v) >= entry->keys.size())
        return;
    const Keyframe key = entry->keys[static_cast<std::size_t>(v)];
    GetKeyframe(key);
    ApplyKeyframeMatrix(selected, key);
}

void KeyframesPage::cmdKeyfApply_Click()
{
    // The ten boxes are parsed before anything is stored, including those whose tick is off. One
    // unreadable number therefore stops the whole command and no key is changed.
    KeyfFields fields{};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::optional<double> number = StrictNumber(fromQt(txtKeyVal[i]->text()));
        if (!number) {
            services_.prompts.MsgBox("Invalid numeric input. Please check and re-enter");
            return;
        }
        fields[i] = static_cast<float>(*number);
    }
    Guarded(services_, "frmHullforge", "cmdKeyfApply_Click", "", [&] {
        const Keyframe K = KeyframeFromFields(fields);
        const int selected = ship_.frame.selectedObject;
        // The preview follows just when ApplyKeyframe reports success. The slider gives the key,
        // the first combo box the scope, and ticks() tells which fields are meant.
        if (ApplyKeyframe(ship_, services_, cmbApplyKeyframeType->currentIndex(), selected,
                          sldObjKeyf->value(), cmbObjAnims->currentIndex(), K, ticks()))
            ApplyKeyframeMatrix(selected, K);
    });
}

void KeyframesPage::cmdKeyInsert_Click()
{
    if (cmbObjAnims->currentIndex() < 0)
        return;
    Guarded(services_, "frmHullforge", "cmdKeyInsert_Click", "", [&] {
        // Stays empty when the panel shows no key, so InsertKeyframe is not given a leftover
        // slider value. isHidden is used because isVisible is also false when just a parent, such
        // as the tab, is not showing.
        std::optional<std::int32_t> shown;
        // The slider shows while the panel shows keys of this object in this animation.
        if (!sldObjKeyf->isHidden())
            shown = sldObjKeyf->value();
        const std::int32_t p = InsertKeyframe(ship_, services_, ship_.frame.selectedObject,
                                              cmbObjAnims->currentIndex(), shown);
        // The insertion changes the indices, so the slider range is worked out again before the
        // fields are filled from the new key at index p.
        CheckKeyframes();
        if (MadObject *entry = entryOf(ship_, ship_.frame.selectedObject))
            GetKeyframe(entry->keys[static_cast<std::size_t>(p)]);
        host_.Yield();
    });
}

void KeyframesPage::cmdKeyDelete_Click()
{
    const int selected = ship_.frame.selectedObject;
    if (selected < 0)
        return;
    Guarded(services_, "frmHullforge", "cmdKeyDelete_Click", "", [&] {
        // Three outcomes need different refreshes. Emptied hides the panel directly, Deleted
        // recomputes the range and goes back to the first remaining key, and Kept leaves the
        // display alone since no key was removed.
        switch (DeleteKeyframe(ship_, services_, selected, sldObjKeyf->value())) {
        case DeleteKeyframeResult::Emptied:
            setKeyframeInfo(false);
            frmKeyframeInfo->setTitle(kNoKeysForObject);
            break;
        case DeleteKeyframeResult::Deleted:
            host_.Yield();
            CheckKeyframes();
            break;
        case DeleteKeyframeResult::Kept:
            break;
        }
    });
}

void KeyframesPage::cmdAutoKeyfTime_Click()
{
    Guarded(services_, "frmHullforge", "cmdAutoKeyfTime_Click", "", [&] {
        const float time = AutoKeyframeTime(ship_, services_, ship_.frame.selectedObject,
                                            cmbObjAnims->currentIndex(), sldObjKeyf->value());
        // Just fills the Time box as a proposal. The key itself changes when the user presses
        // Apply.
        txtKeyVal[0]->setText(toQt(FloatText(time)));
    });
}

void KeyframesPage::cmdCopyToNext_Click()
{
    const int selected = ship_.frame.selectedObject;
    if (selected < 0)
        return;
    Guarded(services_, "frmHullforge", "cmdCopyToNext_Click", "", [&] {
        // A target has to be chosen; with none the command ends quietly.
        if (cmbObjectList->currentIndex() < 0)
            return;
        // The target is passed by its name as shown in the list, so the list's order does not have
        // to match the ship's object order.
        CopyAllKeys(ship_, selected, fromQt(cmbObjectList->currentText()));
    });
}

void KeyframesPage::cmdObjectPlay_Click()
{
    if (cmbObjAnims->currentIndex() < 0 || !player_)
        return;
    // With nothing selected, object 0 is played. The choice is written to the shared selection, so
    // the other commands on this page then work on object 0 as well.
    if (ship_.frame.selectedObject == -1)
        ship_.frame.selectedObject = 0;
    // As on the animations page, the caption tells whether this click starts or stops, which is
    // why stopObjectPlay and a load set it back to "Play".
    if (cmdObjectPlay->text() != "Play") {
        // The pose stays where playback left it; "Reset 3D display" gives the rest pose.
        stopObjectPlay(false);
        return;
    }
    Guarded(services_, "frmHullforge", "cmdObjectPlay_Click", "", [&] {
        const int selected = ship_.frame.selectedObject;
        if (selected < 0 || static_cast<std::size_t>(selected) >= ship_.model.objects.size())
            throw Error("Subscript out of range: object " + std::to_string(selected));
        // The player wants the MAD object's index, not the model object's, so the link is looked
        // up first. If object 5 has animIndex 2, then 2 is passed.
        const std::int32_t m = ship_.model.objects[static_cast<std::size_t>(selected)].animIndex;
        if (player_->PlayObject(services_, m, cmbObjAnims->currentIndex()))
            cmdObjectPlay->setText("Stop");
    });
}

void KeyframesPage::stopObjectPlay(bool restPose)
{
    Guarded(services_, "frmHullforge", "cmdObjectPlay_Click", "", [&] {
        // Without a player nothing has moved, so the list is empty, but the caption is still
        // reset. With restPose set, just the objects that playback moved return to rest.
        const std::vector<int> moved = player_ ? player_->Stop() : std::vector<int>{};
        cmdObjectPlay->setText("Play");
        if (restPose)
            for (int objIndex : moved)
                host_.preview().ResetPeoObject(ship_, services_, objIndex);
    });
}

// Resets the selected object's pose in the preview; its keys and the slider stay as they are, so
// moving the slider poses it again.
void KeyframesPage::cmdResetPeoObject_Click()
{
    const int selected = ship_.frame.selectedObject;
    if (selected < 0)
        return;
    host_.preview().ResetPeoObject(ship_, services_, selected);
}

} // namespace hf
