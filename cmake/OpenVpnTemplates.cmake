# The OpenVPN templates with the deployment's static key and CA certificate filled in, as the
# resources ":/resources/config/general.ovpn" and ":/resources/config/stunnel.ovpn" of the client
# library. Needs the variables openvpn_static_key and openvpn_ca from cmake/Deployment.cmake.

set(openvpn_templates_dir "${CMAKE_BINARY_DIR}/generated/openvpn-templates")

function(openvpn_template_block variable text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(STRIP "${text}" text)
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

openvpn_template_block(OPENVPN_STATIC_KEY "${openvpn_static_key}")
openvpn_template_block(OPENVPN_CA_CERTIFICATE "${openvpn_ca}")

set(openvpn_templates_qrc_entries "")
foreach(name general stunnel)
    configure_file("${CMAKE_SOURCE_DIR}/resources/config/${name}.ovpn"
                   "${openvpn_templates_dir}/resources/config/${name}.ovpn" @ONLY NEWLINE_STYLE UNIX)
    string(APPEND openvpn_templates_qrc_entries "        <file>resources/config/${name}.ovpn</file>\n")
endforeach()
file(CONFIGURE OUTPUT "${openvpn_templates_dir}/openvpn_templates.qrc" CONTENT
"<RCC>
    <qresource prefix=\"/\">
${openvpn_templates_qrc_entries}    </qresource>
</RCC>
")
set(OPENVPN_TEMPLATES_QRC "${openvpn_templates_dir}/openvpn_templates.qrc")
