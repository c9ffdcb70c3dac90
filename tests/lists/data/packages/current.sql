-- A current collection (schema 18, packed as collection.anki21b): the legacy tables, with
-- note types, fields, templates and decks in tables of their own (Anki's
-- rslib/src/storage/upgrades/schema14_upgrade.sql .. schema18_upgrade.sql). The names
-- are declared "collate unicase" as Anki declares them; the blobs Anki keeps protobuf
-- configuration in are left empty, as nothing reads them here. A deck's name separates
-- its parts with the character 0x1f.
create table config (key text not null primary key, usn integer not null,
  mtime_secs integer not null, val blob not null) without rowid;
create table deck_config (id integer primary key not null, name text not null collate unicase,
  mtime_secs integer not null, usn integer not null, config blob not null);
create table fields (ntid integer not null, ord integer not null,
  name text not null collate unicase, config blob not null, primary key (ntid, ord)) without rowid;
create unique index idx_fields_name_ntid on fields (name, ntid);
create table templates (ntid integer not null, ord integer not null,
  name text not null collate unicase, mtime_secs integer not null, usn integer not null,
  config blob not null, primary key (ntid, ord)) without rowid;
create table notetypes (id integer not null primary key, name text not null collate unicase,
  mtime_secs integer not null, usn integer not null, config blob not null);
create unique index idx_notetypes_name on notetypes (name);
create table decks (id integer primary key not null, name text not null collate unicase,
  mtime_secs integer not null, usn integer not null, common blob not null, kind blob not null);
create unique index idx_decks_name on decks (name);
create table tags (tag text not null primary key collate unicase, usn integer not null,
  collapsed boolean not null, config blob null) without rowid;
insert into col values (1, 1700000000, 1700000000000, 1700000000000, 18, 0, 0, 0, '', '', '', '', '');

insert into notetypes values (1, 'Basic', 0, 0, x''), (2, 'Russian vocabulary', 0, 0, x''),
  (3, 'Cloze', 0, 0, x''), (4, 'Picture first', 0, 0, x'');
insert into fields values (1, 0, 'Front', x''), (1, 1, 'Back', x''),
  (2, 0, 'Word', x''), (2, 1, 'Meaning', x''), (2, 2, 'Example', x''), (2, 3, 'Audio', x''),
  (3, 0, 'Text', x''), (3, 1, 'Back Extra', x''),
  (4, 0, 'Picture', x''), (4, 1, 'English', x''), (4, 2, 'Russian', x'');
insert into templates values (1, 0, 'Card 1', 0, 0, x''), (2, 0, 'Recognition', 0, 0, x''),
  (2, 1, 'Recall', 0, 0, x''), (3, 0, 'Cloze', 0, 0, x'');
insert into decks values (1, 'Default', 0, 0, x'', x''),
  (10, 'Russian' || char(31) || 'Food', 0, 0, x'', x''),
  (11, 'Russian' || char(31) || 'Verbs', 0, 0, x'', x''),
  (12, 'Filtered Deck 1', 0, 0, x'', x'');

insert into notes values
  (1700000000001, 'g1', 1, 0, 0, '', 'bread' || char(31) || 'хлеб', 'bread', 0, 0, ''),
  (1700000000002, 'g2', 1, 0, 0, '', '<i>water</i>' || char(31) || 'вода&nbsp;', '', 0, 0, ''),
  (1700000000003, 'g3', 2, 0, 0, '', 'идти' || char(31) || 'to go' || char(31) ||
     'Я иду домой.' || char(31) || '[sound:idti.mp3]', '', 0, 0, ''),
  (1700000000004, 'g4', 2, 0, 0, '', 'чита́ть' || char(31) || 'to read' || char(31) || '' ||
     char(31) || '', '', 0, 0, ''),
  (1700000000005, 'g5', 3, 0, 0, '', '{{c1::молоко::drink}}' || char(31) || 'milk', '', 0, 0, ''),
  (1700000000006, 'g6', 4, 0, 0, '', '<img src="sleep.jpg">' || char(31) || 'to sleep' ||
     char(31) || 'спать', '', 0, 0, '');
-- A card each, the first verb's two; the milk's card is in a filtered deck, from Food.
insert into cards values
  (1, 1700000000001, 10, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, ''),
  (2, 1700000000002, 10, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, ''),
  (3, 1700000000003, 11, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, ''),
  (4, 1700000000003, 11, 1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, ''),
  (5, 1700000000004, 11, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, ''),
  (6, 1700000000005, 12, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 10, 0, ''),
  (7, 1700000000006, 11, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, '');
