#!/usr/bin/python3
"""A Mnemosyne 2 *.cards export made by Debian's mnemosyne (its own export code), headless.

Usage: mnemosyne-export.py OUT.cards
"""
import os
import sys
import tempfile

from mnemosyne.script import Mnemosyne

out = os.path.abspath(sys.argv[1])
data_dir = tempfile.mkdtemp(prefix="mnemosyne-fixture-")
mnemosyne = Mnemosyne(data_dir)
# The export asks for a card set's name and author in a dialog.
mnemosyne.main_widget().show_export_metadata_dialog = lambda *a, **k: {
    "card_set_name": "Russian words", "author_name": "VELDIM tests"}
controller = mnemosyne.controller()
front_to_back = mnemosyne.card_type_with_id("1")
both_ways = mnemosyne.card_type_with_id("2")
vocabulary = mnemosyne.card_type_with_id("3")
controller.create_new_cards({"f": "hello", "b": "привет"}, front_to_back,
                            grade=-1, tag_names=["Russian::Greetings"])
controller.create_new_cards({"f": "thank you", "b": "спасибо"}, both_ways,
                            grade=-1, tag_names=["Russian::Greetings"])
# A vocabulary card: the foreign word, its pronunciation and its meaning.
controller.create_new_cards({"f": "кошка", "p_1": "koshka", "m_1": "cat"}, vocabulary,
                            grade=-1, tag_names=["Animals"])
controller.create_new_cards({"f": "<b>dog</b>", "b": "собака"}, front_to_back,
                            grade=-1, tag_names=["Animals"])
# Without a tag: the list of the file's name.
controller.create_new_cards({"f": "water", "b": "вода"}, front_to_back, grade=-1, tag_names=[])
mnemosyne.database().save()
for f in mnemosyne.component_manager.all("file_format"):
    if f.__class__.__name__ == "Mnemosyne2Cards":
        f.do_export(out)
mnemosyne.finalise()
