; sonx.ctl - Sonavex configuration, read from the door's current directory at every start.
;
; One keyword a line, its value after a space.  Keywords are not case sensitive.  A line whose
; first or second character is ";" is a comment; there are no comments at the end of a line
; (they would become part of a name, or make a COMDEVICE line invalid).  Only spaces separate
; words.  A later line wins over an earlier one, and the command line (/L /M /S /Nn /Ppath)
; wins over this file.  Unknown keywords are ignored.  The lines that start with ";" below
; show the other keywords with their defaults: take out the ";" to use one.
; docs/configuration.md describes every keyword.

; The sysop, shown to local users and used by the sysop logon (default Orvel Varko).
SYSOPFIRST Orvel
SYSOPLAST Varko

; The BBS name on the closing screen (CHAIN.TXT replaces it with the one it names).
BBSNAME The Not-Yet-Named bbs

; The drop file the BBS writes: LOCAL SYSOP PCB12 PCB14 WWIV QUICK RBBS PHOENIX WILDCAT
; DOORSYS SPITFIRE 2AM DOOR32 BBSDEV (default LOCAL: the person at this terminal, asked for a
; name).
; /L on the command line always gives a local logon.  All nodes share this line.
BBSTYPE LOCAL

; Most minutes a caller may stay, whatever the drop file grants (default 999).
MAXTIME 999

; Minutes a caller may send nothing before being logged off, warned a minute before (default 0,
; off).  Only what the caller sends counts, not the sysop's keys.  A caller who walks away holds
; a node until the time limit: 10 gives it back sooner.
IDLE 10

; The status line on the sysop's screen and its colours, 0-15 on 0-7 (default ON, 0 on 7).
STATUS ON
STATFORE 0
STATBACK 7

; Where the caller is.  COMDEVICE n target [TELNET]: COM port n (1-4) leads to STDIO (the
; door's standard input and output), FD k (inherited descriptor k) or a device path; TELNET
; when it is a raw telnet socket.  Without it the FOSSIL driver's ports lead to standard input
; and output, and the internal driver's (INTERNAL) COM1-COM4 to /dev/ttyS0-/dev/ttyS3.  A
; DOOR32.SYS session takes its caller from the file.
;COMDEVICE 1 /dev/ttyS0
;COMDEVICE 1 STDIO
;COMDEVICE 2 FD 3 TELNET

; A DOOR32.SYS socket that the BBS hands as a raw pass-through (Synchronet's socket mode keeps
; telnet with the caller itself): bytes pass both ways untouched.  Without it the door speaks no
; telnet negotiation of its own on a DOOR32.SYS socket, but understands what arrives.
;DOOR32RAW

; The event log, one line per visit's start, sysop message, review stored and end (default
; sonavex.log in this directory; all nodes share it, and sonavex-reviews logs there too).
; LOGFILE OFF keeps no log.
;LOGFILE sonavex.log

; Know the caller by the alias where the drop file has both a real name and an alias
; (DOOR32.SYS line 7, DOOR.SYS line 36); without it reviews carry the real name.  CHAIN.TXT
; always gives its handle (line 2), with or without ALIAS.
;ALIAS

; This board's name in the network of boards that share their reviews (sonavex-reviews
; net export and net import; letters, digits and .:/-@, up to 30): its FTN address is
; typical. The door itself takes no notice of it.
;NETNAME 21:1/100

; The door's own UART driver instead of the FOSSIL driver (default: FOSSIL).
;INTERNAL

; The port when the drop file names none, or names port 0 for a remote caller (default 1).
;COMPORT 1
;FORCECOM 1

; What the door writes where it is the caller's terminal's peer (telnet server, the caller's own
; socket, a serial line or modem): CP437 (the default), UTF8, or AUTO to ask each caller's
; terminal.  A BBS that runs the door on standard I/O or its own pass-through socket (ENiGMA,
; Synchronet) converts the door's code page 437 itself: leave it out there.  UTF8 alone is
; CHARSET UTF8.  Whatever this says, a UTF-8 character a caller types is one key.
;CHARSET AUTO

; Where a door without a sysop's terminal offers its screen (default sonavex-node<N>.sock in
; this directory).  One path for every node: leave it out when nodes share this file.
;MONITORSOCKET /run/sonavex/node1.sock

; The sysop's screen: no bells (QUIET), monochrome (MONO) or colour (COLOR, the default),
; 50 lines instead of 25 (43LINE).
;QUIET
;MONO
;COLOR
;43LINE

; DORINFO drop files: the graphics number one step up, so 1 means ANSI colour (for BBSes that
; write 1 for an ANSI caller).
;COLOR1
