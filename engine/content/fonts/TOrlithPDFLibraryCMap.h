#pragma once
// Code maps: input codes of a fixed byte size mapped to byte strings. A font's encoding map takes
// UTF-16 code units (input size 2) to the bytes that stand for them in the font's encoding.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/WideText.h"

namespace zenta {

using TVRXByteArray = std::vector<uint8_t>;

// All mappings of one (input size, target size) pair. Inputs stay in ascending order; a code may
// occur more than once, and every lookup finds its earliest added mapping.
class TOrlithPDFLibraryCMapSection {
 public:
  TOrlithPDFLibraryCMapSection(uint32_t AInputSize, uint32_t ATargetSize);

  uint32_t InputSize() const { return FInputSize; }
  uint32_t TargetSize() const { return FTargetSize; }
  size_t Count() const { return FInputs.size(); }

  // Copies the first TargetSize bytes of Target (zeros where Target is shorter).
  void AddMapping(uint32_t Code, const TVRXByteArray& Target);
  bool ContainsCode(uint32_t Code) const;
  // Target := the mapping's bytes, or empty when Code is absent.
  bool GetMappingToByteArray(uint32_t Code, TVRXByteArray& Target) const;
  // One byte pair per character, high byte first; a lone last byte of an odd target is one
  // character of its own.
  WideString GetMappingToWideString(uint32_t Code) const;
  // A one- or two-byte target as a number (high byte first); 0 otherwise or when absent.
  uint16_t GetMappingToWord(uint32_t Code) const;

 private:
  // Index of the earliest mapping of Code, or -1.
  std::ptrdiff_t Find(uint32_t Code) const;

  std::vector<uint32_t> FInputs;
  std::vector<uint8_t> FTargets;  // FTargetSize bytes per input
  uint32_t FInputSize;
  uint32_t FTargetSize;
};

struct TOrlithPDFLibraryCMapCodespaceRange {
  uint32_t StartCode = 0;
  uint32_t EndCode = 0;
  uint32_t CodeSize = 0;
};

class TOrlithPDFLibraryCMap {
 public:
  TOrlithPDFLibraryCMap() = default;
  TOrlithPDFLibraryCMap(const TOrlithPDFLibraryCMap&) = delete;
  TOrlithPDFLibraryCMap& operator=(const TOrlithPDFLibraryCMap&) = delete;

  // The first section of this input size and of Target's size takes the mapping; a new section
  // is appended when there is none.
  void AddMapping(uint32_t InputSize, uint32_t Code, const TVRXByteArray& Target);
  void AddCodespaceRange(uint32_t StartCode, uint32_t EndCode, uint32_t CodeSize);
  // Every two-byte input maps to itself from now on; there is no way back.
  void SetIdentityMapping() { FIdentityMapping = true; }

  bool IsIdentityMapping() const { return FIdentityMapping; }
  const std::vector<TOrlithPDFLibraryCMapCodespaceRange>& CodespaceRanges() const { return FCodespaceRanges; }
  size_t SectionCount() const { return FSections.size(); }
  const std::string& CMapName() const { return FCMapName; }

  bool ContainsCode(uint32_t InputSize, uint32_t Code) const;
  // The first section of this input size that holds Code answers; one that does not but holds
  // the space (32) answers with the space's bytes. Either ends the search. False leaves Target.
  bool GetMappingToByteArray(uint32_t InputSize, uint32_t Code, TVRXByteArray& Target) const;
  // InputSize 0 lets any section answer. No identity and no space fallback.
  uint16_t GetMappingToWord(uint32_t InputSize, uint32_t Code) const;
  WideString GetMappingToWideString(uint32_t InputSize, uint32_t Code) const;

 private:
  std::vector<std::unique_ptr<TOrlithPDFLibraryCMapSection>> FSections;
  std::vector<TOrlithPDFLibraryCMapCodespaceRange> FCodespaceRanges;
  std::string FCMapName;
  bool FIdentityMapping = false;
};

}  // namespace zenta
