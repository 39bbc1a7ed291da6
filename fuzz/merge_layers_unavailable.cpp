// Stands in for the layer merge when the fuzz target is built with a clang that cannot compile
// it. Only the PSD writer merges, and the fuzz target never writes.
#include "imaging/Errors.h"
#include "imaging/MergeLayers.h"

namespace vellumor {

void MergeLayers(TIELayer&, TIELayer&, TIELayer*, TIEBitmap&, TResampleFilter, TColor, bool, bool) {
    throw EIEException("Layer merging is not part of the fuzz target");
}

}  // namespace vellumor
