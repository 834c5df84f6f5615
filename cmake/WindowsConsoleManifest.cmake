# A command-line program's manifest on Windows (packaging/windows/app.manifest.in, as the windows
# have it): UTF-8 as the process's code page, so that its arguments, the C library's file names
# and every narrow string are UTF-8 as on Linux, and no elevation. Elsewhere it does nothing.
function(velcon_console_manifest target description)
  if(NOT WIN32)
    return()
  endif()
  set(program ${target})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(manifest ${dir}/${target}.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/app.manifest.in ${manifest} @ONLY)
  # 1 and 24: CREATEPROCESS_MANIFEST_RESOURCE_ID and RT_MANIFEST.
  file(WRITE ${dir}/${target}-manifest.rc "1 24 \"${manifest}\"\n")
  set_source_files_properties(${dir}/${target}-manifest.rc PROPERTIES OBJECT_DEPENDS ${manifest})
  target_sources(${target} PRIVATE ${dir}/${target}-manifest.rc)
endfunction()
