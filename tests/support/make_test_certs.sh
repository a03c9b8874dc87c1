#!/usr/bin/env bash
# Makes the certificates of the fake HTTPS servers of the tests in the folder
# given: a test authority (ca.pem), a server certificate it signed for
# 127.0.0.1 and localhost (server.pem, server.key), one it signed for another
# name only (wrong-host.pem, wrong-host.key), and one signed by an authority
# nobody trusts (rogue.pem, rogue.key). Made fresh for every test run: no key
# is kept in the repository.
set -euo pipefail
out=${1:?usage: make_test_certs.sh FOLDER}
mkdir -p "$out"
cd "$out"

authority() { # name subject
  openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3 -subj "/CN=$2" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout "$1.key" -out "$1.pem" 2>/dev/null
}

leaf() { # name authority alt-names
  openssl req -newkey rsa:2048 -nodes -sha256 -subj "/CN=$1" -keyout "$1.key" -out "$1.csr" 2>/dev/null
  printf 'basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\nsubjectAltName=%s\n' \
    "$3" >"$1.ext"
  openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -days 2 -sha256 \
    -extfile "$1.ext" -out "$1.pem" 2>/dev/null
  rm -f "$1.csr" "$1.ext"
}

authority ca "Tillora Test Authority"
authority rogue-ca "Someone Else"
leaf server ca "IP:127.0.0.1,DNS:localhost"
leaf wrong-host ca "DNS:kra.example.org"
leaf rogue rogue-ca "IP:127.0.0.1,DNS:localhost"
