# The identity of Corvel's LV2 bundle. The URIs are in the maker's own
# namespace and never change: hosts find the plug-ins in sessions by them.
set(CORVEL_LV2_BUNDLE corvel.lv2)
set(CORVEL_LV2_BINARY corvel)
set(CORVEL_LV2_URI_PROJECT urn:duskfield:corvel)
set(CORVEL_LV2_URI_STEREO urn:duskfield:corvel:stereo)
set(CORVEL_LV2_URI_MONO urn:duskfield:corvel:mono)
