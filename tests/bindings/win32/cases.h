#pragma once

// The Wine driver's cases, one function each, listed by name in the case table
// (wine_driver.cpp).

#include <string>

namespace halvick::wine {

struct CaseArguments {
  std::string Scr;       // the Windows path of the .scr under test
  std::string Artefact;  // the case's third argument: a screenshot's path, or empty
};

// The .scr's resources: resources_cases.cpp.
void ResourcesCase(const CaseArguments& arguments);

// The Configuration dialog and the About box: dialog_cases.cpp.
void ConfigureShowsCase(const CaseArguments& arguments);
void ConfigureEditCase(const CaseArguments& arguments);
void ConfigureAddCase(const CaseArguments& arguments);
void ConfigureColorCase(const CaseArguments& arguments);
void ConfigureFullListCase(const CaseArguments& arguments);
void ConfigureCancelCase(const CaseArguments& arguments);
void AboutCase(const CaseArguments& arguments);

// The saver and the switches: saver_cases.cpp.
void SaverCase(const CaseArguments& arguments);
void MouseCase(const CaseArguments& arguments);
void NoWindowCase(const CaseArguments& arguments);
void PasswordCase(const CaseArguments& arguments);
void NoProviderCase(const CaseArguments& arguments);
void RunSaverFor(const CaseArguments& arguments);

// The saver's screen against the Linux program's snapshot: same_pixels_cases.cpp.
void SamePixelsCase(const CaseArguments& arguments);

// On two monitors: monitor_cases.cpp.
void SaverMonitorsCase(const CaseArguments& arguments);
// A monitor going and coming back while the saver shows (two outputs of the X server).
void MonitorsComeAndGoCase(const CaseArguments& arguments);
// The screen changing size while the saver shows (one monitor).
void DisplayChangeCase(const CaseArguments& arguments);
// Only that the system reports the run's monitors, for x_input_cases.sh.
void CheckMonitorsCase(const CaseArguments& arguments);
// The dialogs' places, also on small screens and at 192 dpi.
void DialogPlaceCase(const CaseArguments& arguments);

// At more than 96 dots per inch: dpi_cases.cpp.
void SaverDpiCase(const CaseArguments& arguments);
void DialogDpiCase(const CaseArguments& arguments);

}  // namespace halvick::wine
