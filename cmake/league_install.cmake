# SPDX-License-Identifier: MIT
# Where cmake --install and the package put the programs and their documents.
include(GNUInstallDirs)
# Directories as Debian wants them, whatever the umask of whoever installs or
# packages.
set(league_dir_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                           WORLD_READ WORLD_EXECUTE)
if(NOT DEFINED CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS)
  set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${league_dir_permissions})
endif()
set(league_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/league-tools)
install(TARGETS abbrtool nametool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${league_doc}/abbrtool.1.gz ${league_doc}/nametool.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${league_doc}/copyright ${league_doc}/changelog.gz DESTINATION ${league_docdir})
# bash-completion loads a completion by the name of the program it completes.
foreach(program abbrtool nametool)
  install(FILES completion/league-tools.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
endforeach()
# For the Debian package alone (see CPACK_INSTALL_CMAKE_PROJECTS).
install(FILES doc/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME league-tools COMPONENT debian EXCLUDE_FROM_ALL)
