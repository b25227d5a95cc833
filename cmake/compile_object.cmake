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

# Where a source's object goes: object_source, its absolute path (a source
# may be given relative to the project); object_name, its path in the
# project; object_file, its object in dir/obj, named after it with suffix.
function(lindra_object_of source dir suffix)
  if(NOT IS_ABSOLUTE ${source})
    set(source ${PROJECT_SOURCE_DIR}/${source})
  endif()
  file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${source})
  set(object_source ${source} PARENT_SCOPE)
  set(object_name ${name} PARENT_SCOPE)
  set(object_file ${dir}/obj/${name}${suffix} PARENT_SCOPE)
endfunction()
