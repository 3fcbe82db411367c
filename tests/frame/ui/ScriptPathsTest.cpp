// Folders and files named in any script: the main window as the program wires it opens, logs,
// saves, backs up and lists a ship whose folder and file names hold Cyrillic, CJK and Latin-1
// letters, while the names inside the ship's files stay CP1252.
#include "frame/ui/frmHullforge.h"

#include "base/MemoryPrefsStore.h"
#include "base/Paths.h"
#include "frame/BackupOffer.h"
#include "frame/FileLog.h"
#include "frame/LifTexturePort.h"
#include "frame/PeoModelPort.h"
#include "frame/ShipDataPort.h"
#include "model/Hierarchy.h"
#include "model/PeoReader.h"
#include "model/PeoWriter.h"
#include "model/TexturePort.h"
#include "platform/ui/QtPrompts.h"
#include "support/FakeFrame.h"
#include "support/NullPorts.h"
#include "support/ReadOnlyFolder.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"
#include "textures/LifBuilder.h"
#include "textures/ui/TexturesPage.h"
#include "ui/ModalHelpers.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fstream>

namespace hf {
namespace {

// "Корабль" / "船" / "Bâtiment", as the file system holds them (UTF-8).
const std::string kCyrillic = "\xD0\x9A\xD0\xBE\xD1\x80\xD0\xB0\xD0\xB1\xD0\xBB\xD1\x8C";
const std::string kCjk = "\xE8\x88\xB9";
const std::string kLatin1 = "B\xC3\xA2timent";
// The texture's name as the ship's file holds it (CP1252, a capital A circumflex); its LiF file
// on disk has the small letter, in UTF-8.
const std::string kTextureName = "B\xC2TIMENT_tex";
const std::string kLifOnDisk = "b\xC3\xA2timent_tex.LiF";

std::string fileText(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeShip(const fs::path &file, const std::string &texture)
{
    test::TestServices t;
    Ship ship;
    ship.model.objects = {test::makeObject("hull", 2), test::makeObject("turret", 1)};
    ship.model.objects[1].motherKey = 1;
    ship.model.materials = {test::makeMaterial(0)};
    ship.model.textures = {{texture, false, nullptr}};
    test::finishTables(ship);
    BuildObjectTree(ship);
    RecalcHierarchyKeys(ship.model, ship.objectTree);
    SavePEO(ship, t.services, file, false);
}

void writeLif(const fs::path &file)
{
    std::array<std::array<std::uint8_t, 4>, 256> palette{};
    std::array<std::uint8_t, 256> team{};
    test::LifBuilder::Canonical(4, 2, std::vector<std::uint8_t>(8, 1), palette, team, team)
        .write(file);
}

// The main window with the program's own ports and its file log.
struct ScriptWindow {
    test::TestServices t;
    test::ScratchFolder scratch;
    fs::path folder = scratch.path() / kCyrillic / kCjk;
    MemoryPrefsStore store;
    FileLog files{scratch.path(), t.prefs};
    Services services{files, t.prompts, t.errors, t.progress, t.prefs, t.switches};
    Ship ship;
    std::shared_ptr<LifTexturePort> textures = std::make_shared<LifTexturePort>(ship);
    std::unique_ptr<frmHullforge> w;

    explicit ScriptWindow(std::string commandLine = {})
    {
        fs::create_directories(folder);
        t.prefs.AlwaysShowBackup = false;
        t.prefs.LogLevel = 1;
        LoadPorts ports = NullLoadPorts();
        ports.model = std::make_shared<PeoModelPort>(textures);
        ports.markers = std::make_shared<ShipDataPort>(std::make_shared<NullMarkerPort>());
        ports.shipLog = std::make_shared<FileShipLog>(files);
        FrameEnvironment env{scratch.path(), std::move(commandLine), {}, [] {}};
        env.prefsStore = &store;
        w = std::make_unique<frmHullforge>(ship, services, std::move(ports), env);
        w->pipeline().now = [] { return "today"; };
        textures->setSinks(w->textureSinks());
        files.setCurrentFileProvider([this] { return w->currentFilePath(); });
    }
    // The path text of a file in the ship's folder, as a dialog gives it.
    std::string path(const std::string &name) const { return TextFromPath(folder / name); }
    std::string status() const
    {
        const QString whole = w->lblStatus->toolTip();
        return (whole.isEmpty() ? w->lblStatus->text() : whole).toStdString();
    }
    std::string firstError() const
    {
        return t.errors.reported.empty() ? std::string() : t.errors.reported[0].description;
    }
};

TEST(ScriptPaths, AShipInAFolderOfAnyScriptOpensLogsSavesAndBacksUp)
{
    ScriptWindow win;
    win.w->Form_Load();
    const std::string ship = win.path(kLatin1 + ".peo");
    writeShip(PathFromText(ship), kTextureName);
    writeLif(win.folder / kLifOnDisk);

    win.t.prompts.files.push_back(ship);
    win.w->mnuFileOpen->trigger();
    EXPECT_TRUE(win.t.errors.reported.empty()) << win.firstError();
    EXPECT_EQ(win.status(), "Ship loaded");
    // The path is kept exactly and shown in its own letters.
    EXPECT_EQ(win.w->currentFilePath(), ship);
    EXPECT_EQ(win.w->findChild<QLabel *>("StatusBar1_Panel1")->text(), QString::fromUtf8(ship));
    ASSERT_EQ(win.ship.model.objects.size(), 2u);
    // The ship's log lies beside it.
    const fs::path shipLog = win.folder / (kLatin1 + ".log");
    ASSERT_TRUE(fs::exists(shipLog));
    EXPECT_NE(fileText(shipLog).find("Opening " + ship), std::string::npos);

    // The texture search: the CP1252 name from the file finds the UTF-8 name on disk, in any
    // letter case, at the load and from the texture list.
    ASSERT_EQ(win.ship.model.textures.size(), 1u);
    EXPECT_EQ(win.ship.model.textures[0].name, kTextureName);
    EXPECT_TRUE(win.ship.model.textures[0].lifFound);
    QTreeWidget *list = win.w->texturesPage().lstTextures;
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QString::fromUtf8("B\xC3\x82TIMENT_tex"));
    win.ship.lifFile.header.width = 0;
    win.w->texturesPage().lstTextures_ItemClick(list->topLevelItem(0));
    EXPECT_EQ(win.ship.lifFile.header.width, 4);
    EXPECT_TRUE(win.t.errors.reported.empty()) << win.firstError();

    // Save: the same file, the texture's name still CP1252 inside it.
    win.w->mnuSavePeo->trigger();
    EXPECT_EQ(win.status(), "Save done!");
    EXPECT_TRUE(win.t.errors.reported.empty()) << win.firstError();
    Ship copy;
    test::TestServices t;
    NullTexturePort none;
    ASSERT_TRUE(importPEO(copy, t.services, none, PathFromText(ship)));
    ASSERT_EQ(copy.model.textures.size(), 1u);
    EXPECT_EQ(copy.model.textures[0].name, kTextureName);

    // Backup and revert, beside the ship.
    const std::string saved = fileText(PathFromText(ship));
    win.w->mnuBUC->trigger();
    const fs::path backup = PathFromText(BackupNameOf(ship));
    EXPECT_EQ(backup, win.folder / ("Backup of " + kLatin1 + ".peo"));
    ASSERT_TRUE(fs::exists(backup));
    EXPECT_EQ(fileText(backup), saved);
    std::ofstream(PathFromText(ship), std::ios::binary | std::ios::trunc) << "spoilt";
    win.t.prompts.answers.push_back(MsgResult::Yes);
    win.w->mnuRevBU->trigger();
    EXPECT_TRUE(win.t.errors.reported.empty()) << win.firstError();
    EXPECT_EQ(fileText(PathFromText(ship)), saved);
}

TEST(ScriptPaths, TheShipDataFileFindsItsLodListAndTheListsMeshes)
{
    ScriptWindow win;
    win.w->Form_Load();
    // The names inside the ship data file and the LOD list are CP1252.
    writeShip(win.folder / (kLatin1 + ".peo"), "hull");
    writeShip(win.folder / "\xC3\xA9paule_l1.peo", "hull");
    std::ofstream(win.folder / (kLatin1 + ".lod"), std::ios::binary)
        << "pMeshFile B\xE2timent.peo\r\npMeshFile \xC9PAULE_L1.peo\r\n";
    std::ofstream(win.folder / (kLatin1 + ".shp"), std::ios::binary)
        << "LODFile b\xE2timent.lod\r\nNUMBER_OF_GUNS 0\r\n";

    win.t.prompts.files.push_back(win.path(kLatin1 + ".shp"));
    win.w->mnuFileOpen->trigger();
    EXPECT_TRUE(win.t.errors.reported.empty()) << win.firstError();
    EXPECT_EQ(win.status(), "Ship loaded");
    EXPECT_EQ(win.w->currentFilePath(), win.path(kLatin1 + ".peo"));
    ASSERT_EQ(win.w->lstLodFiles->count(), 1);
    EXPECT_EQ(win.w->lstLodFiles->item(0)->text(), QString::fromUtf8("\xC3\x89PAULE_L1.peo"));

    // Switching to the listed mesh opens the file it names (in any letter case) from the
    // same folder.
    win.w->lstLodFiles->setCurrentRow(0);
    win.w->mnuLodFileSwitch->trigger();
    EXPECT_TRUE(win.t.errors.reported.empty()) << win.firstError();
    EXPECT_EQ(win.status(), "Ship loaded");
    EXPECT_EQ(win.w->currentFilePath(), win.path("\xC3\xA9paule_l1.peo"));
    EXPECT_EQ(win.ship.model.objects.size(), 2u);
}

TEST(ScriptPaths, AMeshListedOutsideTheShipsFolderIsReadButNothingBesideItChanges)
{
    ScriptWindow win;
    win.w->Form_Load();
    const fs::path outside = win.folder.parent_path() / "outside";
    fs::create_directories(outside);
    writeShip(outside / "victim.peo", "hull");
    std::ofstream(outside / "victim.log", std::ios::binary) << "precious";
    std::ofstream(win.folder / "kav.lod", std::ios::binary)
        << "pMeshFile ..\\outside\\gone.zzz\r\npMeshFile ..\\outside\\victim.peo\r\n";
    std::ofstream(outside / "gone.log", std::ios::binary) << "precious";
    std::ofstream(win.folder / "kav.shp", std::ios::binary)
        << "LODFile kav.lod\r\nNUMBER_OF_GUNS 0\r\n";

    win.t.prompts.files.push_back(win.path("kav.shp"));
    win.w->mnuFileOpen->trigger();
    EXPECT_TRUE(win.t.errors.reported.empty()) << win.firstError();
    EXPECT_TRUE(fs::equivalent(PathFromText(win.w->currentFilePath()), outside / "victim.peo"));
    EXPECT_EQ(win.ship.model.objects.size(), 2u);
    EXPECT_EQ(fileText(outside / "victim.log"), "precious");
    EXPECT_EQ(fileText(outside / "gone.log"), "precious");
}

TEST(ScriptPaths, AShipInAReadOnlyFolderWithAnOldLogOpensAndSaysWhereItsLogWent)
{
    ScriptWindow win;
    const fs::path data = win.scratch.path() / "data";
    win.files.setFallbackFolder(data);
    win.w->Form_Load();
    writeShip(win.folder / "sample.peo", "hull");
    std::ofstream(win.folder / "sample.log", std::ios::binary) << "old";
    test::ReadOnlyFolder readOnly(win.folder);
    if (!readOnly.ready())
        GTEST_SKIP() << readOnly.reason();

    win.t.prompts.files.push_back(win.path("sample.peo"));
    win.w->mnuFileOpen->trigger();
    EXPECT_TRUE(win.t.errors.reported.empty()) << win.firstError();
    EXPECT_EQ(win.status(), "Ship loaded; its log is " + TextFromPath(data / "sample.log"));
    EXPECT_EQ(win.ship.model.objects.size(), 2u);
    EXPECT_NE(fileText(data / "sample.log").find("log opened: today"), std::string::npos);
    EXPECT_EQ(fileText(win.folder / "sample.log"), "old");
}

TEST(ScriptPaths, TheCommandLineOpensAShipInAFolderOfAnyScript)
{
    test::ScratchFolder probe;
    const fs::path folder = probe.path() / kCyrillic / kCjk;
    fs::create_directories(folder);
    const fs::path ship = folder / (kLatin1 + ".peo");
    writeShip(ship, "hull");
    // The bytes of the command line, as the program takes them.
    ScriptWindow win(TextFromPath(ship));
    win.w->Form_Load();
    EXPECT_TRUE(win.t.errors.reported.empty()) << win.firstError();
    EXPECT_EQ(win.status(), "Ship loaded");
    EXPECT_EQ(win.w->currentFilePath(), TextFromPath(ship));
    EXPECT_TRUE(fs::exists(folder / (kLatin1 + ".log")));
    // Its folder is the current directory, where files named without a folder are found.
    EXPECT_TRUE(fs::equivalent(fs::current_path(), folder));
}

TEST(ScriptPaths, TheFileDialogGivesTheChosenPathExactly)
{
    const QString saved = QDir::currentPath();
    test::ScratchFolder scratch;
    const fs::path folder = scratch.path() / kCyrillic / kCjk;
    fs::create_directories(folder);
    const fs::path ship = folder / (kLatin1 + ".peo");
    std::ofstream(ship) << "x";

    const Preferences prefs = test::TestServices::defaultPrefs();
    QtPrompts prompts(prefs);
    FileChoice choice;
    choice.filter = "PEO|*.peo";
    choice.initialDir = TextFromPath(folder);
    QString shownFolder;
    test::WhenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        shownFolder = dialog->directory().absolutePath();
        dialog->selectFile(QString::fromUtf8(kLatin1 + ".peo"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const auto chosen = prompts.OpenFileName(choice);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, TextFromPath(ship));
    EXPECT_EQ(shownFolder, QString::fromUtf8(TextFromPath(folder)));
    EXPECT_EQ(QDir::currentPath(), QString::fromUtf8(TextFromPath(folder)));
    QDir::setCurrent(saved);
}

} // namespace
} // namespace hf
