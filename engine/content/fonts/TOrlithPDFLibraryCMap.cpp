/*
 * Each section keeps two parallel arrays: codes in ascending order, and one flat byte buffer
 * holding TargetSize bytes per code at the same index. A code's target therefore starts at index
 * times TargetSize. The map sends each mapping to a section by input size and target size, and
 * asks its sections in the order they were created. Identity mapping answers two-byte byte lookups
 * without any section.
 */
#include "engine/content/fonts/TOrlithPDFLibraryCMap.h"

#include <algorithm>
#include <utility>

namespace zenta {

TOrlithPDFLibraryCMapSection::TOrlithPDFLibraryCMapSection(uint32_t AInputSize, uint32_t ATargetSize)
    : FInputSize(AInputSize), FTargetSize(ATargetSize) {}

void TOrlithPDFLibraryCMapSection::AddMapping(uint32_t Code, const TVRXByteArray& Target) {
  // After any inputs equal to Code, so that the earliest mapping of a code stays first.
  auto position = std::upper_bound(FInputs.begin(), FInputs.end(), Code);
  // The index is taken before the insert, which invalidates position.
  const auto index = static_cast<size_t>(position - FInputs.begin());
  FInputs.insert(position, Code);
  // Target is cut or zero-padded to the section's size: with TargetSize 2, {0x41} is stored as
  // {0x41, 0x00}.
  TVRXByteArray bytes(FTargetSize, 0);
  std::copy_n(Target.begin(), std::min<size_t>(Target.size(), FTargetSize), bytes.begin());
  // Inserting at index times FTargetSize keeps the byte buffer lined up with FInputs.
  FTargets.insert(FTargets.begin() + static_cast<std::ptrdiff_t>(index * FTargetSize), bytes.begin(),
                  bytes.end());
}

std::ptrdiff_t TOrlithPDFLibraryCMapSection::Find(uint32_t Code) const {
  // lower_bound lands on the first of equal codes, the one added earliest.
  auto position = std::lower_bound(FInputs.begin(), FInputs.end(), Code);
  if (position == FInputs.end() || *position != Code) return -1;
  return position - FInputs.begin();
}

bool TOrlithPDFLibraryCMapSection::ContainsCode(uint32_t Code) const { return Find(Code) >= 0; }

bool TOrlithPDFLibraryCMapSection::GetMappingToByteArray(uint32_t Code, TVRXByteArray& Target) const {
  const auto index = Find(Code);
  // Target is emptied even when Code is absent.
  Target.clear();
  if (index < 0) return false;
  const auto start = FTargets.begin() + index * static_cast<std::ptrdiff_t>(FTargetSize);
  Target.assign(start, start + static_cast<std::ptrdiff_t>(FTargetSize));
  return true;
}

WideString TOrlithPDFLibraryCMapSection::GetMappingToWideString(uint32_t Code) const {
  TVRXByteArray bytes;
  if (!GetMappingToByteArray(Code, bytes)) return {};
  WideString text;
  for (size_t i = 0; i < bytes.size(); i += 2) {
    const bool pair = i + 1 < bytes.size();
    // For the bytes {0x00, 0x41, 0x42} this yields U+0041, then U+0042 from the lone last byte.
    text += static_cast<char16_t>(pair ? (bytes[i] << 8) | bytes[i + 1] : bytes[i]);
  }
  return text;
}

uint16_t TOrlithPDFLibraryCMapSection::GetMappingToWord(uint32_t Code) const {
  TVRXByteArray bytes;
  if (!GetMappingToByteArray(Code, bytes)) return 0;
  if (bytes.size() == 1) return bytes[0];
  if (bytes.size() == 2) return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
  // Any other target size gives 0, the same as a mapping to 0.
  return 0;
}

void TOrlithPDFLibraryCMap::AddMapping(uint32_t InputSize, uint32_t Code, const TVRXByteArray& Target) {
  // The section's target size is Target's own size, so mappings added here are never cut or
  // padded.
  const auto targetSize = static_cast<uint32_t>(Target.size());
  for (auto& section : FSections) {
    if (section->InputSize() == InputSize && section->TargetSize() == targetSize) {
      section->AddMapping(Code, Target);
      return;
    }
  }
  FSections.push_back(std::make_unique<TOrlithPDFLibraryCMapSection>(InputSize, targetSize));
  FSections.back()->AddMapping(Code, Target);
}

void TOrlithPDFLibraryCMap::AddCodespaceRange(uint32_t StartCode, uint32_t EndCode, uint32_t CodeSize) {
  FCodespaceRanges.push_back({StartCode, EndCode, CodeSize});
}

bool TOrlithPDFLibraryCMap::ContainsCode(uint32_t InputSize, uint32_t Code) const {
  // Under identity every input size and code counts as present, though a byte lookup accepts only
  // input size 2.
  if (FIdentityMapping) return true;
  return std::any_of(FSections.begin(), FSections.end(), [&](const auto& section) {
    return section->InputSize() == InputSize && section->ContainsCode(Code);
  });
}

bool TOrlithPDFLibraryCMap::GetMappingToByteArray(uint32_t InputSize, uint32_t Code,
                                                  TVRXByteArray& Target) const {
  if (FIdentityMapping) {
    if (InputSize != 2) return false;
    // Code 0x4E2D gives {0x4E, 0x2D}; bits above the low 16 are dropped.
    Target = {static_cast<uint8_t>((Code >> 8) & 0xFF), static_cast<uint8_t>(Code & 0xFF)};
    return true;
  }
  constexpr uint32_t kSpace = 32;
  for (const auto& section : FSections) {
    if (section->InputSize() != InputSize) continue;
    TVRXByteArray found;
    if (section->GetMappingToByteArray(Code, found) || section->GetMappingToByteArray(kSpace, found)) {
      Target = std::move(found);
      return true;
    }
  }
  return false;
}

uint16_t TOrlithPDFLibraryCMap::GetMappingToWord(uint32_t InputSize, uint32_t Code) const {
  for (const auto& section : FSections) {
    // Identity mapping is not consulted, so an identity map without sections answers 0.
    if ((InputSize == 0 || section->InputSize() == InputSize) && section->ContainsCode(Code)) {
      return section->GetMappingToWord(Code);
    }
  }
  return 0;
}

WideString TOrlithPDFLibraryCMap::GetMappingToWideString(uint32_t InputSize, uint32_t Code) const {
  for (const auto& section : FSections) {
    if (section->InputSize() == InputSize && section->ContainsCode(Code)) {
      return section->GetMappingToWideString(Code);
    }
  }
  return {};
}

}  // namespace zenta
