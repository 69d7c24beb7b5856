# Compiler settings for the project's own targets (not for GoogleTest's).

if(HREFMEND_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

if(HREFMEND_SANITIZE_THREAD)
  # ThreadSanitizer cannot share a program with AddressSanitizer.
  if(HREFMEND_SANITIZE)
    message(FATAL_ERROR "HREFMEND_SANITIZE and HREFMEND_SANITIZE_THREAD exclude each other")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(HREFMEND_FUZZ)
  # Coverage for the fuzzers reaches into the libraries they call.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(WIN32)
  # Link the runtime in: the program imports only system libraries.
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(WINVER=0x0601 _WIN32_WINNT=0x0601 _WIN32_IE=0x0800 NOMINMAX STRICT)
endif()

function(hrefmend_target_options target)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports false positives inside std::string.
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(HREFMEND_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(WIN32)
    # Texts are written in UTF-8 and compiled to the program's code page.
    target_compile_options(${target} PRIVATE -finput-charset=UTF-8 -fexec-charset=CP932)
  endif()
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt.
function(hrefmend_add_test_folders)
  file(GLOB folders LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(folder ${folders})
    if(IS_DIRECTORY ${folder} AND EXISTS ${folder}/CMakeLists.txt)
      add_subdirectory(${folder})
    endif()
  endforeach()
endfunction()
