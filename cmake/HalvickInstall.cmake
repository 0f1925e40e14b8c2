# XScreenSaver's folder of modules, under the install prefix unless absolute: where Debian's
# daemon looks for them (not the multiarch folder that a distribution's libexec may be).
set(HALVICK_HACK_DIR "libexec/xscreensaver" CACHE STRING
    "XScreenSaver's folder of modules (under the install prefix unless absolute)")

# halvick_install_module_link(<program>): at install time, a link to <program>, installed in
# CMAKE_INSTALL_BINDIR, in HALVICK_HACK_DIR, listed in the install manifest.
function(halvick_install_module_link program)
  install(CODE "set(halvick_program \"${program}\")
set(halvick_bindir \"${CMAKE_INSTALL_BINDIR}\")
set(halvick_hack_dir \"${HALVICK_HACK_DIR}\")")
  install(SCRIPT ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/install_module_link.cmake)
endfunction()
