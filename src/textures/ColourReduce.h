#pragma once

#include "textures/ImageProgress.h"

namespace hf {

class cDIBSection;
class cPalette;

// Rewrites the pixels of 24-bit pictures in place: grey, black and white with error
// diffusion, or the nearest colours of a palette with or without diffusion.
//
// Every operation walks the picture column by column (x = 0, 3, 6, ... byte offsets of the
// pixels' blue bytes up to xEnd = (width - 1) x 3), each column from the bottom row up, and
// raises Progress(x) after each column. Diffused error therefore reaches the pixel above in
// the same column (the next row in memory) and the next column's pixels, which are still to
// be visited; the first and the last column never receive any.
//
// BlackAndWhite and ApplyPalette write into cTo, whose size they walk, and end by copying cTo
// into cFrom, so that the caller's source holds the result. A source smaller than the target
// fails with hf::Error("Subscript out of range") before anything changes.
class cColourReduceDIB {
public:
    // Grey threshold at 128 (128 is black) into cTo, with cFrom first turned grey; the
    // error goes 7/16 to the next column, 3/16, 5/16 and 1/16 to the previous, same and next
    // column of the next row (but never into the first or last column). A dark pixel's error
    // up to 16 is dropped.
    void BlackAndWhite(cDIBSection &cFrom, cDIBSection &cTo);
    // Each pixel of cFrom as its palette entry by cPalette::ClosestIndex into cTo. With
    // diffusion, a total error above 3 goes 7/16 to the next column and 4/16 to the next row.
    // An empty palette fails with hf::Error before anything changes.
    void ApplyPalette(cDIBSection &cFrom, cDIBSection &cTo, const cPalette &cPal,
                      bool bDiffuseError = true);
    // Every pixel as its grey (222 red + 707 green + 71 blue) / 1000, halves to even.
    void GrayScale(cDIBSection &cFrom);

    // Listener of the progress events; none by default.
    ImageProgressEvents *events = nullptr;
};

} // namespace hf
