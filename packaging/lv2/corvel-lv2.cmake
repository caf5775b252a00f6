# How Corvel's LV2 bundle is laid out. The plug-ins' URIs are in
# cmake/CorvelIdentity.cmake.
set(CORVEL_LV2_BUNDLE corvel.lv2)
set(CORVEL_LV2_BINARY corvel)
set(CORVEL_LV2_UI_BINARY corvel_ui)
