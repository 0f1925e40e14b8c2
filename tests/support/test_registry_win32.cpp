// The test registry on Windows: advapi32 through the saver's own pass-through, with
// HKEY_CURRENT_USER mapped by RegOverridePredefKey to a fresh key below the real one, deleted
// with everything in it at the end. Fresh keys made while another is mapped lie beside it.

// RegDeleteTreeA: the tests may use what the saver cannot (it runs on every 32-bit Windows).
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0600
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "services/win32/win32_registry.h"
#include "test_registry.h"

namespace halvick::test {

namespace {

// Where the fresh keys are made, below the real HKEY_CURRENT_USER even while another fresh
// key stands for it.
constexpr const char* kTestsKey = "Software\\Halvick Maze Tests";

// The fresh keys that stand for HKEY_CURRENT_USER, the newest last.
std::vector<HKEY>& Overrides() {
  static std::vector<HKEY> overrides;
  return overrides;
}

void Check(LONG status, const std::string& what) {
  if (status != ERROR_SUCCESS) {
    throw std::runtime_error("test registry: " + what + " failed with " + std::to_string(status));
  }
}

// Gives the key an access list: empty (nobody may change it) or none at all (anybody may).
LONG SetAccessList(HKEY key, bool empty) {
  SECURITY_DESCRIPTOR descriptor;
  InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
  ACL acl;
  InitializeAcl(&acl, sizeof acl, ACL_REVISION);
  SetSecurityDescriptorDacl(&descriptor, TRUE, empty ? &acl : nullptr, FALSE);
  return ::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor);
}

}  // namespace

struct TestRegistry::Place {
  win32::Win32Registry api;
  HKEY parent = nullptr;  // kTestsKey
  std::string name;       // the fresh key's name below it
  HKEY root = nullptr;    // the fresh key
  // Keys whose writes are refused, held open with full access from before the refusal.
  std::vector<HKEY> refused;
};

TestRegistry::TestRegistry() : place_(std::make_unique<Place>()) {
  static unsigned counter = 0;
  Place& p = *place_;
  p.name = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
  ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  LONG status = ::RegCreateKeyA(HKEY_CURRENT_USER, kTestsKey, &p.parent);
  if (status == ERROR_SUCCESS) {
    ::RegDeleteTreeA(p.parent, p.name.c_str());  // a leftover of a run that did not finish
    DWORD disposition = 0;
    status = ::RegCreateKeyExA(p.parent, p.name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                               &p.root, &disposition);
    // A leftover that could not be deleted would bring its old values along.
    if (status == ERROR_SUCCESS && disposition != REG_CREATED_NEW_KEY) {
      ::RegCloseKey(p.root);
      p.root = nullptr;
      status = ERROR_ALREADY_EXISTS;
    }
  }
  if (status == ERROR_SUCCESS) status = ::RegOverridePredefKey(HKEY_CURRENT_USER, p.root);
  if (status != ERROR_SUCCESS) {
    if (p.root) ::RegCloseKey(p.root);
    if (p.parent) ::RegCloseKey(p.parent);
    ::RegOverridePredefKey(HKEY_CURRENT_USER, Overrides().empty() ? nullptr : Overrides().back());
    Check(status, "making a fresh key for HKEY_CURRENT_USER");
  }
  Overrides().push_back(p.root);
  store_ = &p.api;
}

TestRegistry::~TestRegistry() {
  Place& p = *place_;
  for (HKEY key : p.refused) {
    SetAccessList(key, false);
    ::RegCloseKey(key);
  }
  Overrides().pop_back();
  ::RegOverridePredefKey(HKEY_CURRENT_USER, Overrides().empty() ? nullptr : Overrides().back());
  ::RegCloseKey(p.root);
  ::RegDeleteTreeA(p.parent, p.name.c_str());
  ::RegCloseKey(p.parent);
  // With the real HKEY_CURRENT_USER back: goes only once no other fresh key is left.
  if (Overrides().empty()) ::RegDeleteKeyA(HKEY_CURRENT_USER, kTestsKey);
}

void TestRegistry::RefuseWrites(const std::string& key) {
  HKEY refused = nullptr;
  Check(::RegCreateKeyA(HKEY_CURRENT_USER, key.c_str(), &refused), "creating " + key);
  place_->refused.push_back(refused);
  Check(SetAccessList(refused, true), "emptying the access list of " + key);
}

std::filesystem::path TestRegistry::File() const { return {}; }

}  // namespace halvick::test
