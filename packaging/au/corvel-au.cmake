# How Corvel's AudioUnit bundle is laid out. Its identity (codes, name,
# version, bundle identifier) is in cmake/CorvelIdentity.cmake.
set(CORVEL_AU_BUNDLE Corvel.component)
set(CORVEL_AU_EXECUTABLE Corvel)
set(CORVEL_AU_FACTORY Corvel_Factory)
