# Corvel's identity, written down once. Hosts find the plug-ins by these
# codes, URIs and identifiers and saved sessions carry them, so they never
# change; the version changes with each release. The build writes them into
# CorvelIdentity.h for the code and the tests (cmake/CorvelIdentity.h.in), the
# AudioUnit bundle's Info.plist and, through the effect, the LV2 Turtle.
set(CORVEL_VERSION 3.1.0)
set(CORVEL_EFFECT_NAME Corvel)
set(CORVEL_MFR_NAME Duskfield)
# Four-character codes: the effect's and its maker's.
set(CORVEL_UNIQUE_ID Cvl1)
set(CORVEL_MFR_ID Dusk)

set(CORVEL_AU_TYPE aufx)
set(CORVEL_AU_NAME "${CORVEL_MFR_NAME}: ${CORVEL_EFFECT_NAME}")
set(CORVEL_AU_BUNDLE_ID com.duskfield.audiounit.Corvel)

set(CORVEL_LV2_URI_PROJECT urn:duskfield:corvel)
set(CORVEL_LV2_URI_STEREO ${CORVEL_LV2_URI_PROJECT}:stereo)
set(CORVEL_LV2_URI_MONO ${CORVEL_LV2_URI_PROJECT}:mono)
set(CORVEL_LV2_URI_UI ${CORVEL_LV2_URI_PROJECT}:ui)

# The version packed as 0xVVVVRRMM (major, minor, bug fix), as hosts read it.
string(REPLACE "." ";" version_parts ${CORVEL_VERSION})
list(GET version_parts 0 version_major)
list(GET version_parts 1 version_minor)
list(GET version_parts 2 version_patch)
math(EXPR CORVEL_PACKED_VERSION
     "(${version_major} << 16) | (${version_minor} << 8) | ${version_patch}")
math(EXPR CORVEL_PACKED_VERSION_HEX "${CORVEL_PACKED_VERSION}" OUTPUT_FORMAT HEXADECIMAL)
