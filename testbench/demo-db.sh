#!/usr/bin/env bash
# Creates the demo database of "Trelun", a small business application whose
# Slovenian text was stored in YUSCII (^ @ [ ] \ ~ ` { } | for Č Ž Š Ć Đ č ž š ć đ),
# and an ODBC configuration that reaches it as data source TrelunDemo.
# Usage: demo-db.sh OUT_DIR
#
#   OUT_DIR/trelun.sqlite       the database, new each time
#   OUT_DIR/odbc/odbcinst.ini   driver "SQL Server" = SQLite ODBC
#   OUT_DIR/odbc/odbc.ini       data source TrelunDemo
#   OUT_DIR/odbc/odbc-user.ini  empty (keeps ~/.odbc.ini out)
set -euo pipefail

[[ $# == 1 ]] || { echo "usage: $0 OUT_DIR" >&2; exit 2; }
mkdir -p "$1/odbc"
out=$(cd "$1" && pwd -P)
db=$out/trelun.sqlite
rm -f "$db" "$db-journal" "$db-wal" "$db-shm"

# Column types as the application declared them on SQL Server. "int primary
# key" keeps the key a real column in SQLite (an "integer primary key" would
# become the rowid, which the driver reports as the pseudo column _ROWID_).
sqlite3 -bail "$db" <<'SQL'
BEGIN;

CREATE TABLE partnerji (
  sifra   int NOT NULL PRIMARY KEY,
  naziv   varchar(60) NOT NULL,
  naslov  varchar(60),
  posta   char(4),
  kraj    varchar(40),
  eposta  varchar(60)
);
INSERT INTO partnerji VALUES
  (1, 'Kova~ d.o.o.',             'Gorenjska cesta 3',   '4220', '[kofja Loka',   'info@kovac.si'),
  (2, 'Mesarija ^ampa',           'Trg svobode 12',      '1330', 'Ko~evje',       NULL),
  (3, '@ELEZNINA Novak',          'Ljubljanska 45',      '1000', 'Ljubljana',     'prodaja@zeleznina-novak.si'),
  (4, 'Novak Ga{per s.p.',        'Pre{ernova 7',        '2250', 'Ptuj',          NULL),
  (5, '`ivila Pomurje d.d.',      'Lendavska 21',        '9000', 'Murska Sobota', 'narocila@zivila-pomurje.si'),
  (6, '\URO KNE@EVI] s.p.',       NULL,                  '2000', 'Maribor',       NULL),
  (7, '^evljarstvo [u{tar',       'Celov{ka cesta 150',  '1000', 'Ljubljana',     'sustar@siol.net'),
  (8, 'Gostilna pri Kova~u',      'Gregor~i~eva 9',      '5000', 'Nova Gorica',   NULL),
  (9, 'Pekarna \urovi}',          'Kolodvorska 2',       '8000', 'Novo mesto',    'pekarna.djurovic@amis.net');

CREATE TABLE artikli (
  sifra  varchar(10) NOT NULL PRIMARY KEY,
  naziv  varchar(60) NOT NULL,
  enota  varchar(5),
  cena   numeric(12,2)
);
INSERT INTO artikli VALUES
  ('A-001', '~evlji delovni',              'par',  45.90),
  ('A-002', 'Mleko polnomastno 1 l',       'kos',   1.19),
  ('A-003', 'Jogurt ~okoladni',            'kos',   0.89),
  ('A-004', '@eblji 80 mm',                'kg',    3.20),
  ('A-005', '[karje vrtne',                'kos',  18.00),
  ('A-006', 'Pr{ut kra{ki',                'kg',   24.50),
  ('A-007', 'Meso pi{~an~je',              'kg',    6.80),
  ('A-008', 'Ko{ara pletena',              'kos',   9.90),
  ('A-009', 'Vre~ke za sme~i 60 l',        'zav',   2.40),
  ('A-010', 'Sol morska',                  'kg',    0.95),
  ('A-011', 'mle~ni izdelki - me{ano',     'zav',  NULL);

CREATE TABLE dokumenti (
  stevilka  int NOT NULL PRIMARY KEY,
  partner   int REFERENCES partnerji (sifra),
  vrsta     varchar(20) NOT NULL,
  datum     date,
  znesek    numeric(12,2),
  opomba    text,
  priloga   blob
);
-- The attachment holds every source byte (@ [ \ ] ^ ` { | } ~) and must
-- come out unchanged: it is binary, not text. The note of 1003 mixes YUSCII
-- with an e-mail address, whose "@" must stay (--protect email).
INSERT INTO dokumenti VALUES
  (1001, 1, 'Ra~un',      '2003-01-15', 1250.40, 'Pla~ilo v 30 dneh.',
   X'255044462D312E330A405B5C5D5E607B7C7D7E00FF0D0A'),
  (1002, 2, 'Dobavnica',  '2003-01-17', NULL,    NULL, NULL),
  (1003, 3, 'Ponudba',    '2003-02-03', 310.00,
   'Ponudbo potrdil g. Novak, vpra{anja na prodaja@zeleznina-novak.si', X'405B7B5C5D5E607C7D7E'),
  (1004, 5, 'Ra~un',      '2003-02-11', 89.35,   'Blago prevzel: \uro Kne`evi}', NULL),
  (1005, NULL, 'Interni', '2003-02-28', NULL,    'Inventura skladi{~a', NULL);

-- A long delivery note (about 44,000 bytes, CR LF lines as Windows wrote
-- them), with letters to convert up to its very end.
UPDATE dokumenti SET opomba = (
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600)
  SELECT group_concat(printf('%03d. Dostava ~evljev in mle~nih izdelkov v Ko~evje, pla~ilo po povzetju.', i),
                      char(13, 10))
  FROM n
) || char(13, 10) || 'Prevzel: Mesarija ^ampa, Ko~evje. Podpis: \uro Kne`evi}'
WHERE stevilka = 1002;

-- Nothing to convert here.
CREATE TABLE dnevnik (
  id         int NOT NULL PRIMARY KEY,
  cas        varchar(19) NOT NULL,
  uporabnik  varchar(20),
  dogodek    varchar(80)
);
INSERT INTO dnevnik VALUES
  (1, '2003-01-15 08:02:11', 'MARIJA', 'Prijava v program'),
  (2, '2003-01-15 08:15:40', 'MARIJA', 'Izpis dokumenta 1001'),
  (3, '2003-01-17 13:30:05', 'ANDREJ', 'Izdelava dobavnice 1002'),
  (4, '2003-02-28 16:45:00', 'ADMIN',  'Arhiviranje podatkov'),
  (5, '2003-02-28 16:50:12', NULL,     'Odjava');

COMMIT;
SQL

printf '[SQL Server]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n' >"$out/odbc/odbcinst.ini"
printf '[TrelunDemo]\nDriver=SQL Server\nDatabase=%s\nStepAPI=1\nNoCreat=1\n' "$db" >"$out/odbc/odbc.ini"
: >"$out/odbc/odbc-user.ini"
