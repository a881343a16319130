# SPDX-License-Identifier: MIT
# Where cmake --install and the Debian package put the programs and their
# documents.
include(GNUInstallDirs)
option(LEAGUE_INSTALL_DOCS
       "Install the copyright file and the changelog (off where debhelper installs them)" ON)
# Directories as Debian wants them, whatever the umask of whoever installs or
# packages.
set(league_dir_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                           WORLD_READ WORLD_EXECUTE)
if(NOT DEFINED CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS)
  set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${league_dir_permissions})
endif()
install(TARGETS abbrtool nametool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${league_doc}/abbrtool.1.gz ${league_doc}/nametool.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(LEAGUE_INSTALL_DOCS)
  install(FILES debian/copyright ${league_doc}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/league-tools)
endif()
# bash-completion loads a completion by the name of the program it completes.
foreach(program abbrtool nametool)
  install(FILES completion/league-tools.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
endforeach()
