# Run by `cmake --install`: makes the link in XScreenSaver's folder of modules to the program
# and lists it in the install manifest, so that an uninstall from the manifest takes it too.
# Reads halvick_program, halvick_bindir and halvick_hack_dir, each folder under the install
# prefix unless it is absolute. The link is relative, so that it holds in a staging folder
# (DESTDIR) and wherever the prefix is moved to.
foreach(kind bindir hack_dir)
  set(folder "${halvick_${kind}}")
  if(NOT IS_ABSOLUTE "${folder}")
    set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
  endif()
  cmake_path(NORMAL_PATH folder)
  set(${kind} "${folder}")
endforeach()
file(RELATIVE_PATH halvick_link_target "${hack_dir}" "${bindir}/${halvick_program}")
set(halvick_link "$ENV{DESTDIR}${hack_dir}/${halvick_program}")
message(STATUS "Installing: ${halvick_link} -> ${halvick_link_target}")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${hack_dir}")
file(REMOVE "${halvick_link}")
file(CREATE_LINK "${halvick_link_target}" "${halvick_link}" SYMBOLIC)
# The manifest names files as they are under the prefix, without the staging folder.
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${hack_dir}/${halvick_program}")
