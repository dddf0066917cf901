#pragma once
// Protection settings whose new password the chosen strength cannot store, for the windows' tests:
// each window must refuse them when a run starts, before any work, with the same words.
#include <string>

#include "app/core/OutputFinishing.h"
#include "app/core/SettingsValues.h"

namespace folivane::testing {

struct StrengthRefusal {
  bool open;  // the password to open the document, else the one to edit it
  int algorithm;
  TPDFEncryptStrength strength;
};

// Every strength a window offers, the open and the permissions password.
inline constexpr StrengthRefusal kStrengthRefusals[] = {
    {true, kAlgorithmAES128, TPDFEncryptStrength::pes128AES},
    {false, kAlgorithmRC4128, TPDFEncryptStrength::pes128RC4},
    {true, kAlgorithm40Bit, TPDFEncryptStrength::pes40bit}};

// Values that protect new outputs with Password as the case says, typed twice alike.
inline SettingsValues Protecting(SettingsValues Values, const StrengthRefusal& Case,
                                 const std::string& Password) {
  Values.enabledPassword = true;
  Values.algorithm = Case.algorithm;
  (Case.open ? Values.requireOpenPassword : Values.requirePermissionPassword) = true;
  (Case.open ? Values.openPassword : Values.permissionPassword) = Password;
  (Case.open ? Values.repeatOpenPassword : Values.repeatPermissionPassword) = Password;
  return Values;
}

// The refusal the case must meet.
inline std::string RefusalOf(const StrengthRefusal& Case, const std::string& Password) {
  return PasswordStrengthProblem(Case.open ? "open" : "edit", Password, Case.strength);
}

}  // namespace folivane::testing
