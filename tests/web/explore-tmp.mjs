import { openPlayer, sleep } from './lib.mjs';
for (const scale of [1,2]) {
const p = await openPlayer({ out: '/tmp/ws-explore9', scale });
await p.load('http://127.0.0.1:8931/');
await p.waitForScreen('start', p.startShown, 30000);
let t=Date.now(); for (let i=0;i<5;i++) await p.screen(); console.log(scale, 'screen ms', (Date.now()-t)/5);
t=Date.now(); for (let i=0;i<5;i++) await p.page.screenshot(); console.log(scale, 'shot ms', (Date.now()-t)/5);
t=Date.now(); for (let i=0;i<5;i++) await p.page.screenshot({scale:'css'}); console.log(scale, 'css shot ms', (Date.now()-t)/5);
await p.browser.close();
}
