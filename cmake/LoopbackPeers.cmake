# Where the simulated peers of the program listen: the shipped configuration points at these loopback
# addresses and scripts/run starts the peers on them. Every value is a build setting (a cache entry, so a
# folder that defines one first keeps its value); a value a peer or a file format cannot take stops the
# configuration here.

set(VARSELEX_QUOTE_PORTS "7301;7302" CACHE STRING
  "Ports of the quote servers on 127.0.0.1 (marlet-sim-server), one per server, four digits each, ';'-separated")
set(VARSELEX_UPDATE_PORT "7310" CACHE STRING "Port of the update service on 127.0.0.1 (upwell-sim-server)")
set(VARSELEX_FTP_PORT "7321" CACHE STRING "Port of the update packages' FTP server on 127.0.0.1 (ftp-sim-server)")
set(VARSELEX_LOGIN_SERVER "127.0.0.1:7330" CACHE STRING
  "ip:port of the trading system's login server (the simulated login server)")

# A decimal port from 1 to 65535, without leading zeros.
function(varselex_check_port name value)
  if(NOT value MATCHES "^[1-9][0-9]*$" OR value GREATER 65535)
    message(FATAL_ERROR "${name} must be a port from 1 to 65535, not '${value}'")
  endif()
endfunction()

list(LENGTH VARSELEX_QUOTE_PORTS quote_server_count)
if(quote_server_count LESS 2)
  message(FATAL_ERROR "VARSELEX_QUOTE_PORTS must name at least two ports, not '${VARSELEX_QUOTE_PORTS}'")
endif()
foreach(port IN LISTS VARSELEX_QUOTE_PORTS)
  # The server list of the market-data client holds exactly four characters of each port.
  if(NOT port MATCHES "^[1-9][0-9][0-9][0-9]$")
    message(FATAL_ERROR "VARSELEX_QUOTE_PORTS holds four-digit ports only, not '${port}'")
  endif()
endforeach()
set(distinct_quote_ports ${VARSELEX_QUOTE_PORTS})
list(REMOVE_DUPLICATES distinct_quote_ports)
if(NOT distinct_quote_ports STREQUAL VARSELEX_QUOTE_PORTS)
  message(FATAL_ERROR "VARSELEX_QUOTE_PORTS names a port twice: '${VARSELEX_QUOTE_PORTS}'")
endif()
varselex_check_port(VARSELEX_UPDATE_PORT "${VARSELEX_UPDATE_PORT}")
varselex_check_port(VARSELEX_FTP_PORT "${VARSELEX_FTP_PORT}")
if(NOT VARSELEX_LOGIN_SERVER MATCHES "^([^:;= ]+):([^:;= ]+)$")
  message(FATAL_ERROR "VARSELEX_LOGIN_SERVER is ip:port, not '${VARSELEX_LOGIN_SERVER}'")
endif()
varselex_check_port("The port of VARSELEX_LOGIN_SERVER" "${CMAKE_MATCH_2}")
