# cmake -DDUMP=<quarn-dump> -DDATA=<built Data folder> -P DumpBootScene.cmake
# quarn-dump lists the boot scene's objects (in the main data, the first level's file) with the
# script behaviour's fields as the scene source gives them, and the script asset in the level's
# shared-assets file (external file 3: the built-in extra resources come first, then the built-in
# resources, whose render loop shaders the shader name map lists); its shader name map lists the
# engine's shaders.
execute_process(COMMAND ${DUMP} ${DATA}/mainData RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 100)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "quarn-dump ended with ${rc}:\n${err}")
endif()
foreach(expected
    "Scripts: loaded from [^\n]*/Managed\n"
    "m_AssemblyNames \\(vector\\) \\[3\\]\n *data \\(string\\) = \"QuarnEngine.dll\"\n *data \\(string\\) = \"QuarnEditor.dll\"\n *data \\(string\\) = \"Assembly-CSharp.dll\"\n"
    "m_Name \\(string\\) = \"Marker\"\n"
    "m_Name \\(string\\) = \"Boot\"\n"
    "Object [0-9]+: MonoBehaviour \\(class 114\\), [0-9]+ bytes\n  Base \\(MonoBehaviour\\)\n"
    "    m_Script \\(PPtr<MonoScript>\\) = {3, 2}\n"
    "    count \\(int\\) = 42\n    speed \\(float\\) = 2.5\n    title \\(string\\) = \"Quarn boots\"\n"
    "    step \\(Vector3f\\)\n      x \\(float\\) = 0.25\n      y \\(float\\) = 0\n      z \\(float\\) = -0.5\n"
    "    target \\(PPtr<\\$Transform>\\) = {0, [0-9]+}\n"
    "    values \\(vector\\) \\[5\\]\n      data \\(int\\) = 3\n      data \\(int\\) = 1\n      data \\(int\\) = 4\n      data \\(int\\) = 1\n      data \\(int\\) = 5\n"
    "    waitSeconds \\(float\\) = 1.5\n"
    # The shader name map lists the engine's shaders of the built-in extra resources by name.
    "External references: 3\n  1: \"Resources/quarn_builtin_extra\"[^\n]*\n  2: \"quarn default resources\"[^\n]*\n  3: \"sharedassets0.assets\""
    "second \\(string\\) = \"Quarn/Sprite\"\n"
    "second \\(string\\) = \"Diffuse\"\n")
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "not in the main data's listing: ${expected}")
  endif()
endforeach()

execute_process(COMMAND ${DUMP} ${DATA}/sharedassets0.assets RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 100)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "quarn-dump ended with ${rc}:\n${err}")
endif()
foreach(expected
    "Object 1: PreloadData \\(class 150\\)"
    "m_Assets \\(vector\\) \\[1\\]\n *data \\(PPtr<Object>\\) = {0, 2}\n"
    "Object 2: MonoScript \\(class 115\\)"
    "m_ClassName \\(string\\) = \"BootBehaviour\"\n"
    "m_AssemblyName \\(string\\) = \"Assembly-CSharp.dll\"\n")
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "not in the shared assets' listing: ${expected}")
  endif()
endforeach()
