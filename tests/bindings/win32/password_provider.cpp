// A password provider for the tests, built as "password.cpl": VerifyScreenSavePwd answers
// as HKCU\Software\Halvick\TestProvider "Answer" says ("1" verified), counts its calls in
// "Calls" and records the caller's cursor display count in "Cursor".

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace {

constexpr char kKey[] = "Software\\Halvick\\TestProvider";

std::string Read(HKEY key, const char* name) {
  char data[64] = {};
  DWORD size = sizeof data - 1, type = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) !=
      ERROR_SUCCESS) {
    return {};
  }
  return data;
}

void Write(HKEY key, const char* name, const std::string& text) {
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
}

}  // namespace

extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND) {
  HKEY key = nullptr;
  if (RegCreateKeyA(HKEY_CURRENT_USER, kKey, &key) != ERROR_SUCCESS) return FALSE;
  const std::string calls = Read(key, "Calls");
  Write(key, "Calls", std::to_string((calls.empty() ? 0 : std::stoi(calls)) + 1));
  const int cursor = ShowCursor(TRUE) - 1;
  ShowCursor(FALSE);
  Write(key, "Cursor", std::to_string(cursor));
  const bool verified = Read(key, "Answer") == "1";
  RegCloseKey(key);
  return verified ? TRUE : FALSE;
}
