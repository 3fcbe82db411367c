/*
 * Reads an OBJ file and converts the result into the ship, taking the OBJ file's own folder as the
 * base passed to the conversion.
 */
#include "frame/ObjImportAdapter.h"

#include "import/ObjConversion.h"
#include "import/ObjReader.h"
#include "import/ObjText.h"

namespace hf {

ObjImportOutcome ObjImportAdapter::ImportObjFile(Ship &ship, Services &services,
                                                 const std::string &objFile,
                                                 const std::string &shipPath)
{
    ObjReadResult read = ImportObj(objFile, services);
    const std::size_t sep = objtext::LastSeparator(objFile);
    // Keeps the separator: "models/a.obj" gives "models/", and a bare "a.obj" gives an empty
    // folder.
    const std::string folder =
        sep == std::string::npos ? std::string() : objFile.substr(0, sep + 1);
    // Runs even after an incomplete read, so the part that was read still reaches the conversion.
    const bool converted = MoveOBJtoPEO(ship, services, *textures_, read.model, folder, shipPath);
    return read.complete && converted ? ObjImportOutcome::Complete : ObjImportOutcome::Incomplete;
}

} // namespace hf
