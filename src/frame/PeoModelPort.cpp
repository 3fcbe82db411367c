/*
 * Passes the load pipeline's model calls on to the reader, LOD list and matrix functions, and
 * answers questions about the loaded objects from the ship's model tables. It keeps no ship of its
 * own; the texture port is its one piece of state.
 */
#include "frame/PeoModelPort.h"

#include "base/Error.h"
#include "base/Paths.h"
#include "model/LodList.h"
#include "model/MatrixPatch.h"
#include "model/PeoReader.h"

namespace hf {

PeoModelPort::PeoModelPort(std::shared_ptr<TexturePort> textures)
    : textures_(std::move(textures))
{
    // Checked here because importPEO dereferences the port without a test.
    if (!textures_)
        throw Error("The ship model port needs a texture port.");
}

bool PeoModelPort::importPEO(Ship &ship, Services &services, const std::string &file)
{
    return hf::importPEO(ship, services, *textures_, PathFromText(file));
}

int PeoModelPort::objectCount(const Ship &ship) const
{
    return static_cast<int>(ship.model.objects.size());
}

std::string PeoModelPort::objectName(const Ship &ship, int index) const
{
    // An index out of range gives an empty name instead of an error.
    if (index < 0 || index >= objectCount(ship))
        return {};
    return ship.model.objects[static_cast<std::size_t>(index)].name;
}

int PeoModelPort::peoVersion(const Ship &ship) const
{
    return ship.model.peoVersion;
}

void PeoModelPort::eraseModel(Ship &ship)
{
    ship.model.clear();
}

void PeoModelPort::loadLodFile(Ship &, Services &services, LodListView &view,
                               const std::string &lodFile, bool setCurrent)
{
    // The entries are collected first, so the view changes only after the list has been read. The
    // current file is set before entries are added, and an empty one leaves the view's as it was.
    LodListEntries entries;
    hf::loadLodFile(services, lodFile, setCurrent, view.CurrentFile(), entries);
    if (!entries.currentFile.empty())
        view.SetCurrentFile(entries.currentFile);
    for (const std::string &entry : entries.added)
        view.AddLodFile(entry);
}

MatrixPatchResult PeoModelPort::applyMatrixToFile(Ship &ship, Services &services, const std::string &file)
{
    return hf::applyMatrixToFile(ship, services, file);
}

} // namespace hf
