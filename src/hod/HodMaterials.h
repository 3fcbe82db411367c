#pragma once

#include "base/Paths.h"
#include "base/Services.h"
#include "hod/HodRecords.h"
#include "model/ShipModel.h"

#include <cstdint>
#include <string>

// The export's materials: one STAT chunk per texture the ship's objects use, in the order the
// export meets them, and one LMIP chunk per texture image, read from the DDS files the modder
// puts in the work folder (texture name + "[1].dds" for the diffuse image, "[2].dds" for the
// glow image of the "ship" shader).
namespace hf::hod {

// Makes the STAT and LMIP records for the textures of model object objectNumber - 1 that are
// new to the export, asking once per new texture whether it takes the "matte" or the "ship"
// shader. The first object of phase 1 starts the lists anew.
void AddObjectTextures(HodFile &hodOut, const ShipModel &model, int objectNumber, int phase,
                       const fs::path &workFolder, Prompts &prompts);

// Fills LMIP record lmipNumber (1-based; the list already holds it) from the texture's DDS
// file for the parameter "$diffuse" or "$glow". A missing, unnamed or empty file is reported
// and leaves a well-formed entry with its name, "DXT5" and no levels.
void MakeLMIP(HodFile &hodOut, const std::string &textureName, int lmipNumber,
              const std::string &paramName, const fs::path &workFolder, Prompts &prompts);

// Turns the DDS levels held in lmip.data (back to back) into the LMIP form, with an 8-byte
// block holding the next level's width and height between two levels, down to the last level
// of at least 16 pixels. False when the data ended before the levels it should hold (the
// missing bytes are then zeros).
bool ReorderLMIPLevels(LmipChunk &lmip);

// 20 + the name and shader lengths + 16 + the name length of each parameter.
std::int32_t CalcSTATsize(const StatChunk &stat);

// The texture name a polygon's material names, or "" when the material or texture index is
// outside the tables.
std::string PolygonTextureName(const ShipModel &model, const PeoPolygon &polygon);

} // namespace hf::hod
