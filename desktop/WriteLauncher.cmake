# Install step: writes the launcher for the prefix being installed into and
# installs it. In: GLM_LAUNCHER_IN (template), GLM_LAUNCHER_WORK (a folder of
# the build to write it in; one subfolder per destination, so installs into
# different prefixes can run side by side).
set(exe "${CMAKE_INSTALL_PREFIX}/bin/glimmerlay")

# Exec holds the path as a quoted argument: \ " ` $ escaped inside the quotes,
# then the value's own escaping doubles every backslash; % is the field-code sign.
set(quoted "${exe}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
foreach(c "\"" "`" "$")
  string(REPLACE "${c}" "\\${c}" quoted "${quoted}")
endforeach()
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
# TryExec is a plain string value.
string(REPLACE "\\" "\\\\" tryexec "${exe}")

file(READ "${GLM_LAUNCHER_IN}" launcher)
# TryExec first: its key ends in "Exec".
string(REPLACE "TryExec=@GLM_LAUNCHER_EXEC@" "TryExec=${tryexec}" launcher "${launcher}")
string(REPLACE "Exec=@GLM_LAUNCHER_EXEC@" "Exec=\"${quoted}\"" launcher "${launcher}")

string(MD5 destination "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
get_filename_component(name "${GLM_LAUNCHER_IN}" NAME_WLE)
set(written "${GLM_LAUNCHER_WORK}/${destination}/${name}")
file(WRITE "${written}" "${launcher}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES "${written}")
