// Legacy Anki packages as the npm package anki-apkg-export (4.0.3) writes them.
// Run by make.sh with NODE_PATH pointing at a scratch node_modules.
const fs = require('fs');
const AnkiExport = require('anki-apkg-export').default;

async function write(file, deck, cards) {
  const apkg = new AnkiExport(deck);
  for (const [front, back, tags] of cards) apkg.addCard(front, back, { tags });
  fs.writeFileSync(file, await apkg.save());
}

(async () => {
  // A nested deck, HTML, an entity, a sound reference and a picture (media not included).
  await write('npm-food.apkg', 'Russian::Food', [
    ['bread', 'хлеб', ['food']],
    ['<b>milk</b>', 'молоко [sound:moloko.mp3]', []],
    ['fish &amp; chips', 'рыба с&nbsp;картошкой', []],
    ['apple<br><img src="apple.jpg">', '<div>яблоко</div>', []],
  ]);
  // Russian on the front this time.
  await write('npm-verbs.apkg', 'Verbs', [
    ['говорить', 'to speak', []],
    ['читать', 'to read', []],
    ['писать', 'to write', []],
  ]);
})();
