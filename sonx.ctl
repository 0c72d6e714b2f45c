; sonx.ctl - Sonavex configuration.  A line whose first or second character is ";" is a comment.
; Keywords are not case sensitive.  The command line (/L /M /S /Nn /Ppath) wins over this file.

; The sysop, shown to local users and used by the sysop logon.
SYSOPFIRST Orvel
SYSOPLAST Varko

; The BBS name on the closing screen.
BBSNAME The Not-Yet-Named bbs

; The drop file the BBS writes: LOCAL SYSOP PCB12 PCB14 WWIV QUICK RBBS PHOENIX WILDCAT
; DOORSYS SPITFIRE 2AM DOOR32.  /L on the command line always gives a local logon.
BBSTYPE LOCAL

; Most minutes a caller may stay, whatever the drop file grants.
MAXTIME 999

; The status line on the sysop's screen and its colours (0-15 on 0-7).
STATUS ON
STATFORE 0
STATBACK 7
