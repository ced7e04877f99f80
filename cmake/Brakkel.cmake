# brakkel_library(NAME DEPS... [EXCLUDE FILES...]): one static library from the *.cpp of the
# calling folder (main.cpp and the EXCLUDE files excepted), an interface library while the
# folder has no sources yet.
# Headers are included by their path from the top: "libs/DDrawMgr/Dirsurf.h".
function(brakkel_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXCLUDE")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  foreach(excluded ${arg_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${arg_UNPARSED_ARGUMENTS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${arg_UNPARSED_ARGUMENTS})
  endif()
  set_property(GLOBAL APPEND PROPERTY BRAKKEL_LIBRARIES ${name})
endfunction()

# brakkel_embed(TARGET NAME TYPE FILE [DEPENDS...]): links FILE into TARGET as the program
# resource NAME of type TYPE (found at run time through platform/resources.h).
function(brakkel_embed target name type file)
  string(MAKE_C_IDENTIFIER "res_${name}_${type}" sym)
  set(asm ${CMAKE_CURRENT_BINARY_DIR}/${sym}.S)
  set(reg ${CMAKE_CURRENT_BINARY_DIR}/${sym}.cpp)
  file(WRITE ${asm}.in
    "    .section .rodata\n    .balign 16\n    .global ${sym}_begin\n    .global ${sym}_end\n"
    "${sym}_begin:\n    .incbin \"@FILE@\"\n${sym}_end:\n    .byte 0\n"
    "    .section .note.GNU-stack,\"\",@progbits\n")
  set(FILE ${file})
  configure_file(${asm}.in ${asm} @ONLY)
  file(WRITE ${reg}
    "#include \"platform/resources.h\"\n"
    "extern \"C\" const unsigned char ${sym}_begin[];\n"
    "extern \"C\" const unsigned char ${sym}_end[];\n"
    "static const bool ${sym}_registered = platform::RegisterResource(\"${name}\", \"${type}\", ${sym}_begin,\n"
    "    static_cast<size_t>(${sym}_end - ${sym}_begin));\n")
  set_source_files_properties(${asm} PROPERTIES OBJECT_DEPENDS "${file};${ARGN}")
  target_sources(${target} PRIVATE ${asm} ${reg})
endfunction()
