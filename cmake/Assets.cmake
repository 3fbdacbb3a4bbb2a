# Pictures rendered from packages at configure time into the build tree (never committed), as the
# resource file ASSETS_QRC; their licences are copied beside the programs.

set(assets_dir "${CMAKE_BINARY_DIR}/generated/assets")
set(assets_cache "${CMAKE_BINARY_DIR}/package-cache")
set(assets_script "${CMAKE_SOURCE_DIR}/cmake/fetch-icons.sh")

if(NOT EXISTS "${assets_dir}/resources/icons/app/app.png" OR "${assets_script}" IS_NEWER_THAN "${assets_dir}/resources/icons/app/app.png")
    execute_process(COMMAND "${assets_script}" "${assets_cache}" "${assets_dir}"
                    RESULT_VARIABLE assets_result)
    if(NOT assets_result EQUAL 0)
        message(FATAL_ERROR "Assets: cannot fetch or render the icon package (needs npm and rsvg-convert)")
    endif()
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${assets_script}")

file(COPY "${assets_dir}/licenses" DESTINATION "${BRISVANE_PROGRAM_DIR}")
file(CONFIGURE OUTPUT "${assets_dir}/assets.qrc" CONTENT
"<RCC>
    <qresource prefix=\"/\">
        <file>resources/icons/app/app.png</file>
    </qresource>
</RCC>
")
set(ASSETS_QRC "${assets_dir}/assets.qrc")
