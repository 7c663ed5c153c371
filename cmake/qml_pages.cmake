# The app's QML pages are resources loaded by URL (qrc:/ostrel/<feature>/<Page>.qml). Each is
# also compiled to byte code here, so that the first open of a page after an install or update
# does not compile its QML on the window's thread; the engine finds the byte code by the
# page's resource path and keeps the source for its messages.
#
#   ostrel_add_qml_pages(<target> <name> PREFIX <resource prefix> BASE <dir> FILES <qml files>)
#
# Same arguments as qt_add_resources. The byte code and its index are an object library whose
# objects every program that links <target> links, as Qt does for its own resources.
set(_ostrel_qml_pages_loader_in ${CMAKE_CURRENT_LIST_DIR}/qml_pages_loader.cpp.in)

function(ostrel_add_qml_pages target name)
  cmake_parse_arguments(arg "" "PREFIX;BASE" "FILES" ${ARGN})
  qt_add_resources(${target} ${name} PREFIX ${arg_PREFIX} BASE ${arg_BASE} FILES ${arg_FILES})

  set(dir ${CMAKE_CURRENT_BINARY_DIR}/.qml_pages/${name})
  string(REGEX REPLACE "/+$" "" prefix "${arg_PREFIX}")
  set(sources)
  set(OSTREL_QML_DECLARATIONS "")
  set(OSTREL_QML_ENTRIES "")
  foreach(file IN LISTS arg_FILES)
    file(RELATIVE_PATH relative ${arg_BASE} ${file})
    set(path "${prefix}/${relative}")
    # The namespace qmlcachegen gives the unit: the resource path with every other character
    # than a letter, a digit or "_" made "_".
    string(MAKE_C_IDENTIFIER "${path}" unit)
    set(out ${dir}/${unit}.cpp)
    add_custom_command(OUTPUT ${out}
      COMMAND Qt6::qmlcachegen --only-bytecode --resource-path ${path} -o ${out} ${file}
      DEPENDS ${file} Qt6::qmlcachegen
      COMMENT "Compiling ${path} to byte code"
      VERBATIM)
    list(APPEND sources ${out})
    string(APPEND OSTREL_QML_DECLARATIONS
      "namespace QmlCacheGeneratedCode::${unit} {\n"
      "extern const unsigned char qmlData[];\n"
      "extern const QQmlPrivate::AOTCompiledFunction aotBuiltFunctions[];\n"
      "}\n")
    string(APPEND OSTREL_QML_ENTRIES
      "        {QStringLiteral(\"${path}\"), unit(QmlCacheGeneratedCode::${unit}::qmlData, "
      "QmlCacheGeneratedCode::${unit}::aotBuiltFunctions)},\n")
  endforeach()
  set(OSTREL_QML_NAME ${name})
  configure_file(${_ostrel_qml_pages_loader_in} ${dir}/${name}_index.cpp @ONLY)

  add_library(${name}_bytecode OBJECT ${sources} ${dir}/${name}_index.cpp)
  target_link_libraries(${name}_bytecode PRIVATE Qt6::Qml)
  set_target_properties(${name}_bytecode PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_link_libraries(${target} INTERFACE "$<TARGET_OBJECTS:${name}_bytecode>")
  add_dependencies(${target} ${name}_bytecode)
endfunction()
