# The identity of Corvel's AudioUnit bundle. Hosts find the component by its
# type, subtype and manufacturer, and saved sessions carry them: they never
# change. The version is the project's, packed as 0xVVVVRRMM.
set(CORVEL_AU_BUNDLE Corvel.component)
set(CORVEL_AU_EXECUTABLE Corvel)
set(CORVEL_AU_BUNDLE_ID com.duskfield.audiounit.Corvel)
set(CORVEL_AU_NAME "Duskfield: Corvel")
set(CORVEL_AU_DESCRIPTION "Corvel")
set(CORVEL_AU_TYPE aufx)
set(CORVEL_AU_SUBTYPE Cvl1)
set(CORVEL_AU_MANUFACTURER Dusk)
set(CORVEL_AU_FACTORY Corvel_Factory)
math(EXPR CORVEL_AU_VERSION
  "(${PROJECT_VERSION_MAJOR} << 16) | (${PROJECT_VERSION_MINOR} << 8) | ${PROJECT_VERSION_PATCH}")
