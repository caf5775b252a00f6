# Flags shared by every target.
#
# Results must not depend on whether the compiler fuses a multiply and an add,
# so contraction is off everywhere, in every build type.
add_compile_options(-ffp-contract=off -fno-fast-math)
# Code built for the plug-in bundles is position-independent; without this,
# a function defined in one file that another function of that file calls
# could be replaced at load time, so the compiler may not inline it, and a
# render-path helper that is not marked inline ends up called once per frame.
# Nothing here is meant to be replaced that way.
add_compile_options(-fno-semantic-interposition)
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                    -Woverloaded-virtual -Wcast-align)
if(CORVEL_WERROR)
  add_compile_options(-Werror)
endif()

# libFuzzer builds (clang): every library is instrumented for coverage, and
# the targets under fuzz/ are built. Undefined behaviour stops the run like
# any other fault, so libFuzzer keeps the input instead of printing a line in
# a log and going on.
option(CORVEL_FUZZ "Build the libFuzzer targets under fuzz/ (needs clang)" OFF)
if(CORVEL_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer builds (`make tsan`): the threaded stress tests under tests/
# look for unguarded access between the audio thread and the host's others.
option(CORVEL_TSAN "Build with ThreadSanitizer" OFF)
if(CORVEL_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g -O1)
  add_link_options(-fsanitize=thread)
endif()

if(CORVEL_SANITIZE)
  # -O1 keeps the sanitized test run quick enough to render seconds of audio.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -O1)
  add_link_options(-fsanitize=address,undefined)
endif()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt,
# so each part of the tree is wired in by its own folder alone.
function(corvel_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
