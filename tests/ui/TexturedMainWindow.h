#pragma once

// The main window as the program builds it for the import tests: the real PEO model port and
// LiF texture port (so textures load and show), an in-memory settings store and a scratch
// folder, loaded and with its start-up questions cleared.

#include "base/MemoryPrefsStore.h"
#include "frame/LifTexturePort.h"
#include "frame/ObjImportAdapter.h"
#include "frame/PeoModelPort.h"
#include "frame/ui/frmHullforge.h"
#include "support/FakeFrame.h"
#include "support/NullPorts.h"
#include "support/TestServices.h"

#include <memory>

namespace hf::test {

struct TexturedMainWindow {
    TestServices t;
    ScratchFolder folder;
    MemoryPrefsStore store;
    Ship ship;
    std::shared_ptr<LifTexturePort> textures = std::make_shared<LifTexturePort>(ship);
    std::unique_ptr<frmHullforge> w;

    // withObjImport: the OBJ road is plugged in too.
    explicit TexturedMainWindow(bool withObjImport = false)
    {
        t.prefs.AlwaysShowBackup = false;
        LoadPorts ports = NullLoadPorts();
        ports.model = std::make_shared<PeoModelPort>(textures);
        if (withObjImport)
            ports.objImport = std::make_shared<ObjImportAdapter>(textures);
        FrameEnvironment env{folder.path(), {}, {}, [] {}};
        env.prefsStore = &store;
        w = std::make_unique<frmHullforge>(ship, t.services, std::move(ports), env);
        textures->setSinks(w->textureSinks());
        w->pipeline().now = [] { return "today"; };
        w->Form_Load();
        t.prompts.asked.clear();
    }
};

} // namespace hf::test
