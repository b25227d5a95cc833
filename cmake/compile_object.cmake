# Compiles one source into obj with a compiler that CMake does not drive
# (the DOS and the Windows program's), the flags after the other arguments;
# the object's header dependencies come from the compiler.
function(lindra_compile_object compiler source obj for)
  get_filename_component(obj_dir ${obj} DIRECTORY)
  file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${source})
  add_custom_command(
    OUTPUT ${obj}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${obj_dir}
    COMMAND ${compiler} ${ARGN} -MD -MF ${obj}.d -c ${source} -o ${obj}
    DEPENDS ${source}
    DEPFILE ${obj}.d
    COMMENT "Compiling ${name} for ${for}"
    VERBATIM)
endfunction()
