# Sourced by the import benchmarks: the ZELTA.CFG of their gate, whose user
# ivan has his mailbox below folder $1 (uucp/mail/boxes/ivan) and his packets
# in $1/in; $2, when given, adds lines (CHARSET, further areas).
import_gate_config() {
  cat <<CFG
GATE gate.example.org 2:5020/1234.0 Zelta_Gate
ORGANIZATION Example Point
TIMEZONE +0300
SERVER news@srv.example.org
NEWSSUBJECT Lists
RMAIL $1/uucp/rmail
USER ivan 2:5020/1234.1 Ivan_Petrov $1/in $1/out
AREA fido.talk TALK
AREA FROMSERVER SRV.MAIL
AREA NEWSSERVER SRV.NEWS
AREA BADMAIL BAD
CFG
  [ -z "${2:-}" ] || printf '%s\n' "$2"
}
