/*
 * Subsets a font file with HarfBuzz. It loads the file into a blob, makes a face from it, fills a
 * subset input with the code points to keep and the table tags to drop, then copies the bytes of
 * the subset face into a string. Each HarfBuzz object is held by a unique_ptr with its own destroy
 * call, so every early return frees what was made.
 */
#include "engine/content/fonts/HarfBuzzSubset.h"

#include <hb-subset.h>

#include <memory>

namespace zenta {

namespace {

// Deleters that let unique_ptr release HarfBuzz objects with their destroy functions.
struct TBlobFree {
  void operator()(hb_blob_t* Blob) const { hb_blob_destroy(Blob); }
};
struct TFaceFree {
  void operator()(hb_face_t* Face) const { hb_face_destroy(Face); }
};
struct TInputFree {
  void operator()(hb_subset_input_t* Input) const { hb_subset_input_destroy(Input); }
};

// Tables that shape text; a PDF viewer draws glyphs by their ids and never reads them.
constexpr hb_tag_t kLayoutTables[] = {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'),
                                      HB_TAG('G', 'D', 'E', 'F'), HB_TAG('B', 'A', 'S', 'E'),
                                      HB_TAG('J', 'S', 'T', 'F'), HB_TAG('m', 'o', 'r', 'x'),
                                      HB_TAG('k', 'e', 'r', 'x'), HB_TAG('k', 'e', 'r', 'n')};

}  // namespace

std::optional<std::string> SubsetFontFile(const std::string& FilePath, uint32_t FaceIndex,
                                          std::span<const char32_t> Keep) {
  std::unique_ptr<hb_blob_t, TBlobFree> Blob(hb_blob_create_from_file_or_fail(FilePath.c_str()));
  if (!Blob) return std::nullopt;
  // A face index past the number of faces in the file gives nothing.
  if (FaceIndex >= hb_face_count(Blob.get())) return std::nullopt;
  std::unique_ptr<hb_face_t, TFaceFree> Face(hb_face_create(Blob.get(), FaceIndex));
  std::unique_ptr<hb_subset_input_t, TInputFree> Input(hb_subset_input_create_or_fail());
  if (!Face || !Input) return std::nullopt;
  // The input owns this set, and characters are added to it in place.
  hb_set_t* Unicodes = hb_subset_input_unicode_set(Input.get());
  for (char32_t Character : Keep) hb_set_add(Unicodes, Character);
  // The tables in this set are left out of the subset.
  hb_set_t* Dropped = hb_subset_input_set(Input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (hb_tag_t Tag : kLayoutTables) hb_set_add(Dropped, Tag);
  std::unique_ptr<hb_face_t, TFaceFree> Subset(hb_subset_or_fail(Face.get(), Input.get()));
  if (!Subset) return std::nullopt;
  // The subset face's bytes as a blob, released by its unique_ptr on return.
  std::unique_ptr<hb_blob_t, TBlobFree> Result(hb_face_reference_blob(Subset.get()));
  unsigned int Length = 0;
  const char* Data = hb_blob_get_data(Result.get(), &Length);
  if (Data == nullptr || Length == 0) return std::nullopt;
  // The bytes are copied because the blob is destroyed when the function returns.
  return std::string(Data, Length);
}

}  // namespace zenta
