#pragma once

// The main window is a frame hosting pages. The frame (frmHullforge, in the shell) keeps the
// menus, the tab sets, the status bar, the 3D preview's place and the load pipeline; each tab
// page, and each group of handlers a subsystem owns, is a widget class in that subsystem's ui/
// folder (ObjectsPage in model/ui/, TexturesPage in textures/ui/). A page owns its controls,
// named by objectName as before so that tests find them with findChild, and their handlers;
// it reaches the frame and the other subsystems only through the host below, never by
// including frame/ (the layer check fails the build if it does).
//
// Adding a page:
//   - a QWidget subclass in <subsystem>/ui/, constructed with (Ship &, Services &, PageHost &);
//   - build(tabs) makes its controls once it sits in its tab (designed tops are measured from
//     the top of the tab set, tab row included), Form_Load() and Form_Resize(...) take its
//     part of the window's start-up and layout;
//   - frmHullforge creates it in its tab, holds it as a member with an accessor, and calls its
//     handlers through it wherever the frame or the load pipeline needs them (the pipeline's
//     ports are adapted to the page in frame/ui/);
//   - what the page needs of the frame that is not here yet becomes one more function here,
//     implemented by frmHullforge. Keep it small: the frame's state, not its controls.

#include "base/TabSet.h"
#include "ship/SubsystemPorts.h"

#include <string>

namespace hf {

class PageHost {
public:
    virtual ~PageHost() = default;

    // The neighbours a page's edits reach.
    virtual PreviewPort &preview() = 0;
    virtual MarkerPort &markers() = 0;
    virtual AnimationPort &animation() = 0;

    // Whether the Render menu's "&Textured" is ticked (else "&Wireframe").
    virtual bool TexturedRendering() const = 0;
    // The caption under the 3D preview (Dx_Label1).
    virtual void SetSelectionCaption(const std::string &text) = 0;
    // The current file (status-bar panel 1).
    virtual std::string CurrentFile() const = 0;
    // The file name the window's file dialog remembers for its next use.
    virtual std::string DialogFileName() const = 0;
    // Lets the window repaint and handle pending events once.
    virtual void Yield() = 0;

    // The look of a long operation a page runs (the object tools' Scale): the log box
    // emptied, the "General" tab in front and the two progress bars shown, then hidden.
    virtual void ClearLogBox() = 0;
    virtual void SelectTab(TabSet set, int index) = 0;
    virtual void ShowProgressBars(bool shown) = 0;
    // The folder of the ship's LOD list after a load through its SHP file (lblLodPath), else
    // empty.
    virtual std::string LodPath() const { return {}; }
    // The program folder as start-up decided it.
    virtual std::string ProgramFolder() const { return {}; }
    // Offers a backup of a companion file about to be read (when the preference asks for it)
    // and sets the backup menus for it.
    virtual void SetBackupMenusFor(Services &, const std::string & /*file*/) {}
};

} // namespace hf
