# The Windows face of a GUI program: a window program (no console), with an icon made from the
# program's SVG, version information and a manifest (common controls 6, per-monitor DPI awareness,
# UTF-8 as the process's code page so that narrow strings are UTF-8 as on Linux).
find_program(RSVG_CONVERT_EXECUTABLE rsvg-convert)
find_program(IMAGEMAGICK_CONVERT_EXECUTABLE convert)

function(velcon_windows_resources target app_id description)
  set(program ${target})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(manifest ${dir}/${target}.manifest)
  set(icon ${dir}/${target}.ico)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/app.manifest.in ${manifest} @ONLY)

  if(RSVG_CONVERT_EXECUTABLE AND IMAGEMAGICK_CONVERT_EXECUTABLE)
    set(svg ${CMAKE_SOURCE_DIR}/packaging/icons/${app_id}.svg)
    set(pngs)
    foreach(size 16 24 32 48 64 256)
      list(APPEND pngs ${dir}/${size}.png)
    endforeach()
    set(commands)
    foreach(size 16 24 32 48 64 256)
      list(APPEND commands COMMAND ${RSVG_CONVERT_EXECUTABLE} -w ${size} -h ${size}
        -o ${dir}/${size}.png ${svg})
    endforeach()
    add_custom_command(OUTPUT ${icon} ${commands}
      COMMAND ${IMAGEMAGICK_CONVERT_EXECUTABLE} ${pngs} ${icon}
      DEPENDS ${svg} COMMENT "Making ${target}'s icon")
    set(depends ${icon} ${manifest})
  else()
    message(WARNING "rsvg-convert or ImageMagick missing: ${target}.exe gets wx's icon")
    set(icon wx/msw/std.ico)
    set(depends ${manifest})
  endif()

  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/app.rc.in ${dir}/${target}.rc @ONLY)
  set_source_files_properties(${dir}/${target}.rc PROPERTIES OBJECT_DEPENDS "${depends}")
  target_sources(${target} PRIVATE ${dir}/${target}.rc)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
endfunction()
