# Deployment data: the values that must match the servers (API host, server-list URL, default API
# token, WireGuard server public key, credential key, OpenVPN CA certificate and static key, an
# optional extra CA for the API's TLS). They come from a folder given with
#   -DBRISVANE_DEPLOYMENT_DIR=<dir>
# and never from the source. Without it a development folder is generated once at
# <build>/deployment by lab/make-deployment (random keys). lab/make-deployment documents the layout.
#
# Result: the static library brisvane_deployment with the header "deployment/Deployment.h".

set(BRISVANE_DEPLOYMENT_DIR "" CACHE PATH "Deployment folder (generated in the build tree when empty)")

set(deployment_dir "${BRISVANE_DEPLOYMENT_DIR}")
if(deployment_dir STREQUAL "")
    set(deployment_dir "${CMAKE_BINARY_DIR}/deployment")
    if(NOT EXISTS "${deployment_dir}/deployment.conf")
        message(STATUS "Generating a development deployment folder in ${deployment_dir}")
        execute_process(COMMAND "${CMAKE_SOURCE_DIR}/lab/make-deployment" "${deployment_dir}"
                        RESULT_VARIABLE make_deployment_result)
        if(NOT make_deployment_result EQUAL 0)
            message(FATAL_ERROR "lab/make-deployment failed (${make_deployment_result}); "
                                "give a deployment folder with -DBRISVANE_DEPLOYMENT_DIR=<dir>")
        endif()
    endif()
endif()

set(deployment_conf "${deployment_dir}/deployment.conf")
if(NOT EXISTS "${deployment_conf}")
    message(FATAL_ERROR "Deployment: '${deployment_conf}' does not exist")
endif()

function(deployment_fail key file problem)
    message(FATAL_ERROR "Deployment: ${key} in '${file}' ${problem}")
endfunction()

# deployment.conf: KEY=VALUE lines and '#' comments.
set(deployment_keys API_HOST SERVER_LIST_URL API_TOKEN WIREGUARD_SERVER_PUBLIC_KEY CREDENTIAL_KEY)
foreach(key ${deployment_keys})
    unset(conf_${key})
endforeach()
file(STRINGS "${deployment_conf}" conf_lines)
set(line_number 0)
foreach(line IN LISTS conf_lines)
    math(EXPR line_number "${line_number} + 1")
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
        continue()
    endif()
    if(NOT line MATCHES "^([A-Z_]+)[ \t]*=(.*)$")
        message(FATAL_ERROR "Deployment: line ${line_number} of '${deployment_conf}' is not KEY=VALUE")
    endif()
    set(key "${CMAKE_MATCH_1}")
    string(STRIP "${CMAKE_MATCH_2}" value)
    if(NOT key IN_LIST deployment_keys)
        deployment_fail(${key} "${deployment_conf}" "is not a known key (line ${line_number})")
    endif()
    if(DEFINED conf_${key})
        deployment_fail(${key} "${deployment_conf}" "is given twice (line ${line_number})")
    endif()
    set(conf_${key} "${value}")
endforeach()

function(deployment_require key pattern description)
    if(NOT DEFINED conf_${key} OR conf_${key} STREQUAL "")
        deployment_fail(${key} "${deployment_conf}" "is missing")
    endif()
    if(NOT conf_${key} MATCHES "${pattern}")
        deployment_fail(${key} "${deployment_conf}" "must be ${description}")
    endif()
endfunction()

set(host_label "[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?")
deployment_require(API_HOST "^${host_label}(\\.${host_label})*$" "a host name")
string(LENGTH "${conf_API_HOST}" api_host_length)
if(api_host_length GREATER 253)
    deployment_fail(API_HOST "${deployment_conf}" "must be a host name")
endif()
if(NOT DEFINED conf_SERVER_LIST_URL OR conf_SERVER_LIST_URL STREQUAL "")
    set(conf_SERVER_LIST_URL "https://${conf_API_HOST}/feeds/serverinfo.xml")
endif()
deployment_require(SERVER_LIST_URL "^https://[A-Za-z0-9._~:/?#@!$&'()*+,=%-]+$" "an https:// URL")
deployment_require(API_TOKEN "^[A-Za-z0-9._~+/=-]+$" "68 token characters")
string(LENGTH "${conf_API_TOKEN}" api_token_length)
if(NOT api_token_length EQUAL 68)
    deployment_fail(API_TOKEN "${deployment_conf}" "must be 68 token characters (has ${api_token_length})")
endif()
deployment_require(WIREGUARD_SERVER_PUBLIC_KEY "^[A-Za-z0-9+/][A-Za-z0-9+/][A-Za-z0-9+/][A-Za-z0-9+/]+=$"
                   "44 characters of Base64")
string(LENGTH "${conf_WIREGUARD_SERVER_PUBLIC_KEY}" wireguard_key_length)
if(NOT wireguard_key_length EQUAL 44)
    deployment_fail(WIREGUARD_SERVER_PUBLIC_KEY "${deployment_conf}" "must be 44 characters of Base64")
endif()
string(REPEAT "[0-9A-Fa-f]" 16 hex_digits)
deployment_require(CREDENTIAL_KEY "^0[xX]${hex_digits}$"
                   "0x followed by 16 hexadecimal digits")

function(deployment_read_pem variable file key pattern description)
    if(NOT EXISTS "${file}")
        deployment_fail(${key} "${file}" "is missing")
    endif()
    file(READ "${file}" content)
    if(NOT content MATCHES "${pattern}")
        deployment_fail(${key} "${file}" "must be ${description}")
    endif()
    set(${variable} "${content}" PARENT_SCOPE)
endfunction()

set(pem_certificate "-----BEGIN CERTIFICATE-----\n[A-Za-z0-9+/=\r\n]+-----END CERTIFICATE-----")
deployment_read_pem(openvpn_ca "${deployment_dir}/openvpn/ca.crt" "OpenVPN CA certificate"
                    "${pem_certificate}" "a PEM certificate")
string(REPEAT "[0-9a-f]" 32 hex_line)
string(APPEND hex_line "\r?\n")
set(static_key_pattern "-----BEGIN OpenVPN Static key V1-----\r?\n")
foreach(i RANGE 1 16)
    string(APPEND static_key_pattern "${hex_line}")
endforeach()
string(APPEND static_key_pattern "-----END OpenVPN Static key V1-----")
deployment_read_pem(openvpn_static_key "${deployment_dir}/openvpn/tls-crypt.key" "OpenVPN static key"
                    "${static_key_pattern}" "an OpenVPN static key (openvpn --genkey secret)")
set(api_ca "")
if(EXISTS "${deployment_dir}/api/ca.crt")
    deployment_read_pem(api_ca "${deployment_dir}/api/ca.crt" "API CA certificate"
                        "${pem_certificate}" "a PEM certificate")
endif()

# Values enter the generated source as escaped bytes, so no content can change its meaning.
function(deployment_literal variable text)
    string(HEX "${text}" hex)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
    string(REPEAT "\\\\x[0-9a-f][0-9a-f]" 32 line)
    string(REGEX REPLACE "(${line})" "\\1\"\n    \"" escaped "${escaped}")
    set(${variable} "\"${escaped}\"" PARENT_SCOPE)
endfunction()

deployment_literal(literal_api_host "${conf_API_HOST}")
deployment_literal(literal_server_list_url "${conf_SERVER_LIST_URL}")
deployment_literal(literal_api_token "${conf_API_TOKEN}")
deployment_literal(literal_wireguard_key "${conf_WIREGUARD_SERVER_PUBLIC_KEY}")
deployment_literal(literal_openvpn_ca "${openvpn_ca}")
deployment_literal(literal_openvpn_static_key "${openvpn_static_key}")
deployment_literal(literal_api_ca "${api_ca}")
string(TOLOWER "${conf_CREDENTIAL_KEY}" credential_key)

set(deployment_generated "${CMAKE_BINARY_DIR}/generated/deployment")
file(CONFIGURE OUTPUT "${deployment_generated}/deployment/Deployment.h" CONTENT [[
#pragma once

#include <QByteArray>
#include <QString>

// Values fixed per deployment at configure time (cmake/Deployment.cmake).
namespace Deployment {

QString apiHost();
QString serverListUrl();
QString apiToken();
QString wireGuardServerPublicKey();
quint64 credentialKey();
QByteArray openVpnCaCertificate();
QByteArray openVpnStaticKey();
// Empty when the deployment trusts no extra CA for the API.
QByteArray apiCaCertificate();

} // namespace Deployment
]])
file(CONFIGURE OUTPUT "${deployment_generated}/Deployment.cpp" @ONLY CONTENT [[
#include "deployment/Deployment.h"

namespace {
template<int size>
QByteArray bytes(const char (&data)[size])
{
    return QByteArray(data, size - 1);
}
} // namespace

namespace Deployment {

QString apiHost()
{
    return QString::fromUtf8(bytes(@literal_api_host@));
}

QString serverListUrl()
{
    return QString::fromUtf8(bytes(@literal_server_list_url@));
}

QString apiToken()
{
    return QString::fromUtf8(bytes(@literal_api_token@));
}

QString wireGuardServerPublicKey()
{
    return QString::fromUtf8(bytes(@literal_wireguard_key@));
}

quint64 credentialKey()
{
    return Q_UINT64_C(@credential_key@);
}

QByteArray openVpnCaCertificate()
{
    return bytes(@literal_openvpn_ca@);
}

QByteArray openVpnStaticKey()
{
    return bytes(@literal_openvpn_static_key@);
}

QByteArray apiCaCertificate()
{
    return bytes(@literal_api_ca@);
}

} // namespace Deployment
]])

# Editing the deployment folder reconfigures.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${deployment_conf}"
             "${deployment_dir}/openvpn/ca.crt" "${deployment_dir}/openvpn/tls-crypt.key")
if(EXISTS "${deployment_dir}/api/ca.crt")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${deployment_dir}/api/ca.crt")
endif()

add_library(brisvane_deployment STATIC "${deployment_generated}/Deployment.cpp"
                                       "${deployment_generated}/deployment/Deployment.h")
target_include_directories(brisvane_deployment PUBLIC "${deployment_generated}")
target_compile_options(brisvane_deployment PRIVATE ${BRISVANE_WARNINGS})
target_link_libraries(brisvane_deployment PUBLIC Qt5::Core)
set_target_properties(brisvane_deployment PROPERTIES AUTOMOC OFF)
set(BRISVANE_DEPLOYMENT_FOLDER "${deployment_dir}" CACHE INTERNAL "Deployment folder in use")
